-- Stairs: a flight of steps along +X, for the tests of a script author's
-- workflow. The tests make the usual mistakes of a script author by editing
-- copies of this text; as it stands it is a complete object type.

Stairs = {}

STAIRS_STEPS = 6
STAIRS_WIDTH = 7
STAIRS_RAIL = 8
STAIRS_KIND = 9
STAIRS_TEXTURE = 10

function Stairs:getProperties()
  return "Stairs", "5354414952530001"
end

function Stairs:init()
  self.steps = 5
  self.width = 1
  self.rail = nil
  self.kind = 1
  self.texture = ""
end

function Stairs:destroy()
end

function Stairs:getDialog(dialog)
  dialog:addSeparator("Stairs")
  dialog:addEditBox("Steps", self.steps, 1, 40, 0)
  dialog:addEditBox("Width", self.width, 0.1, 10, 2)
  dialog:addCheckBox("Rail", self.rail)
  dialog:addListBox({"Open", "Straight"}, self.kind)
  dialog:addTexture(self.texture)
end

function Stairs:valueChanged(id, value)
  if id == STAIRS_STEPS then
    self.steps = value
  elseif id == STAIRS_WIDTH then
    self.width = value
  elseif id == STAIRS_RAIL then
    self.rail = value
  elseif id == STAIRS_KIND then
    self.kind = value
  elseif id == STAIRS_TEXTURE then
    self.texture = value
  end
  self:redraw()
end

-- Version 1: steps, width, rail, kind, texture.
function Stairs:save(stream)
  stream:writeByte(1)
  stream:writeInt(self.steps)
  stream:writeDouble(self.width)
  stream:writeBoolean(self.rail)
  stream:writeByte(self.kind)
  stream:writeString(self.texture)
end

function Stairs:load(stream)
  local version = stream:readByte()
  self.steps = stream:readInt()
  self.width = stream:readDouble()
  self.rail = stream:readBoolean()
  self.kind = stream:readByte()
  self.texture = stream:readString()
end

function Stairs:getInside(x, y, z)
  return 0
end

function Stairs:wireframe(w)
  local i = 0
  while i < self.steps do
    w:cube(i * 0.3, 0, 0, i * 0.3 + 0.3, self.width, (i + 1) * 0.2)
    i = i + 1
  end
end

function Stairs:toPOV(pov)
  pov:write("union {")
  local i = 0
  while i < self.steps do
    pov:write("  box { <", i * 0.3, ",0,0>, <", i * 0.3 + 0.3, ",", self.width, ",", (i + 1) * 0.2, "> }")
    i = i + 1
  end
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Stairs, "Stairs")
