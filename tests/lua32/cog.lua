-- Cog: an object type written as a Lua 3.2 script that relies on what 3.2
-- meant: comparisons that give 1 or nil, one value per call in an argument
-- list, and %name upvalues in closures made in a loop.

Cog = {}

COG_RADIUS = 6
COG_SPOKES = 7
COG_TEXTURE = 8

function Cog:getProperties()
  return "Cog", "4E4A434F47333201",
    "777777777777777777777EEEEEE777777777EEEEEEE67777777EEEEEEE66677777EEEE77776666777EEEE777777666677EEE7777777766677EEE7777777766677EEE7777777766677EEE7777777766677EE667777776666777666677776666777776666666666777777766666666777777777666666777777777777777777777"
end

function Cog:init()
  self.radius = 1
  self.spokes = 6
  self.texture = ""
  self.large = (self.radius > 2)
end

function Cog:destroy()
end

function Cog:getDialog(dialog)
  dialog:addSeparator("Cog")
  dialog:addEditBox("Radius", self.radius, 0.01, 100, 3)
  dialog:addEditBox("Spokes", self.spokes, 1, 60, 0)
  dialog:addTexture(self.texture)
end

function Cog:valueChanged(id, value)
  if id == COG_RADIUS then
    self.radius = value
    self.large = (value > 2)
  elseif id == COG_SPOKES then
    self.spokes = value
  elseif id == COG_TEXTURE then
    self.texture = value
  end
  self:redraw()
end

function Cog:save(stream)
  stream:writeDouble(self.radius)
  stream:writeInt(self.spokes)
  stream:writeBoolean(self.large)
  stream:writeString(self.texture)
end

function Cog:load(stream)
  self.radius = stream:readDouble()
  self.spokes = stream:readInt()
  self.large = stream:readBoolean()
  self.texture = stream:readString()
end

function Cog:getInside(x, y, z)
  if x * x + y * y < self.radius * self.radius then
    return 1
  end
  return 0
end

-- One function per spoke, each keeping the angle of its turn of the loop.
function Cog:spokeList()
  local list, i = {n = 0}, 0
  while i < self.spokes do
    local a = i * 2 * PI / self.spokes
    tinsert(list, function(w, r) w:line(0, 0, 0, r * cos(%a), r * sin(%a), 0) end)
    i = i + 1
  end
  return list
end

function Cog:wireframe(w)
  local r = self.radius
  w:circleZ(0, 0, 0, r)
  w:circleZ(0, 0, 0, r / 4)
  foreachi(self:spokeList(), function(i, spoke) spoke(%w, %r) end)
end

function Cog:toPOV(pov)
  -- gsub gives the text and a count; as an argument only the text
  pov:write("#declare ", gsub("cog spokes", " ", "_"), " = ", self.spokes, ";")
  if self.large == nil then
    pov:write("// a small cog")
  end
  pov:write("cylinder { <0,0,0>, <0,0,0.1>, ", self.radius)
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Cog, "Cog")
