-- FarAway: an object type whose wireframe reaches where no model goes: a
-- line from -1e300 to 1e300 along X, lines through NaN, and beside them a
-- unit square that is the only part the host can lay out and frame.

FarAway = {}

function FarAway:getProperties()
  return "FarAway", "4E4A464152415901",
    "7777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777"
end

function FarAway:init() self.texture = "" end
function FarAway:destroy() end
function FarAway:getDialog(dialog) dialog:addTexture(self.texture) end
function FarAway:valueChanged(id, value) self.texture = value end
function FarAway:save(stream) stream:writeString(self.texture) end
function FarAway:load(stream) self.texture = stream:readString() end
function FarAway:getInside(x, y, z) return 0 end

function FarAway:wireframe(w)
  local nan = 0 / 0
  w:line(-1e300, 0, 0, 1e300, 0, 0)
  w:line(0, -1e300, 1e300, 0, 1e300, -1e300)
  w:line(nan, 0, 0, 1, 1, 1)
  w:line(0, 0, 0, 0, nan, 0)
  w:line(0, 0, 0, 1, 0, 0)
  w:line(1, 0, 0, 1, 1, 0)
  w:line(1, 1, 0, 0, 1, 0)
  w:line(0, 1, 0, 0, 0, 0)
end

function FarAway:toPOV(pov)
  pov:write("box { <0,0,0>, <1,1,0.01>")
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(FarAway, "FarAway")
