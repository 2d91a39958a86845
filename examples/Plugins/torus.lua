-- Torus: a ring around the Z axis (the modeller's up axis).
-- Written the way a Lua 3.2 script is written: no for loops, no local
-- functions, nil as the only false value.

Torus = {}

-- Control ids, in the order getDialog adds the controls (the first id is 5).
TORUS_MAJOR = 6
TORUS_MINOR = 7
TORUS_STURM = 8
TORUS_TEXTURE = 9

function Torus:getProperties()
  return "Torus", "4E4A544F52555301",
    "777777777777777777777EEEEEE777777777EEEEEEE67777777EEEEEEE66677777EEEE77776666777EEEE777777666677EEE7777777766677EEE7777777766677EEE7777777766677EEE7777777766677EE667777776666777666677776666777776666666666777777766666666777777777666666777777777777777777777"
end

function Torus:init()
  self.major = 1
  self.minor = 0.25
  self.sturm = nil
  self.texture = ""
end

function Torus:destroy()
end

function Torus:getDialog(dialog)
  dialog:addSeparator("Torus")
  dialog:addEditBox("Major radius", self.major, 0.01, 100, 3)
  dialog:addEditBox("Minor radius", self.minor, 0.001, 50, 3)
  dialog:addCheckBox("Sturm root solver", self.sturm)
  dialog:addTexture(self.texture)
end

function Torus:valueChanged(id, value)
  if id == TORUS_MAJOR then
    self.major = value
  elseif id == TORUS_MINOR then
    self.minor = value
  elseif id == TORUS_STURM then
    self.sturm = value
  elseif id == TORUS_TEXTURE then
    self.texture = value
  end
  self:redraw()
end

function Torus:save(stream)
  stream:writeDouble(self.major)
  stream:writeDouble(self.minor)
  stream:writeBoolean(self.sturm)
  stream:writeString(self.texture)
end

function Torus:load(stream)
  self.major = stream:readDouble()
  self.minor = stream:readDouble()
  self.sturm = stream:readBoolean()
  self.texture = stream:readString()
end

function Torus:getInside(x, y, z)
  local d = sqrt(x * x + y * y) - self.major
  -- a comparison gives nil when false, which the plug-in takes as "no
  -- answer"; outside is the number 0
  if d * d + z * z < self.minor * self.minor then
    return 1
  end
  return 0
end

function Torus:wireframe(w)
  local R = self.major
  local r = self.minor
  -- the outer, inner, top and bottom rings
  w:circleZ(0, 0, 0, R + r)
  w:circleZ(0, 0, 0, R - r)
  w:circleZ(0, 0, r, R)
  w:circleZ(0, 0, -r, R)
  -- four cross sections of the tube
  w:circleY(R, 0, 0, r)
  w:circleY(-R, 0, 0, r)
  w:circleX(0, R, 0, r)
  w:circleX(0, -R, 0, r)
end

function Torus:toPOV(pov)
  pov:write("torus { ", self.major, ", ", self.minor)
  if self.sturm then
    pov:write("  sturm")
  end
  -- POV-Ray's torus lies around its Y axis; turn it to lie around Z
  pov:write("  rotate <90,0,0>")
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Torus, "Torus")
