-- Bead string: spheres along an arc, each a little larger or smaller than
-- the one before. The button starts the string afresh from the defaults.

Beads = {}

local ids = { count = 6, radius = 7, growth = 8, arc = 9, reset = 10, texture = 11 }
local defaults = { count = 7, radius = 0.2, growth = 1.15, arc = 1.5 }

function Beads:getProperties()
  return "Beads", "4E4A424541445321",
    "7777777777777777777DD777777DD77777DDDD7777DDDD777DDDDDD77DDDDDD77DDDDDD77DDDDDD777DDDD7DD7DDDD77777DD7DDDD7DD77777777DDDDDD7777777777DDDDDD77777777777DDDD7DD7777777777DD7DDDD77777777777DDDDDD7777777777DDDDDD77777777777DDDD7777777777777DD7777777777777777777"
end

function Beads:init()
  for k, v in pairs(defaults) do self[k] = v end
  self.texture = ""
end

function Beads:destroy() end

function Beads:getDialog(dialog)
  dialog:addSeparator("Bead string")
  dialog:addEditBox("Beads", self.count, 1, 100, 0)
  dialog:addEditBox("First radius", self.radius, 0.001, 100, 3)
  dialog:addEditBox("Growth", self.growth, 0.1, 10, 3)
  dialog:addEditBox("Arc radius", self.arc, 0.01, 1000, 3)
  dialog:addButton("Reset to defaults")
  dialog:addTexture(self.texture)
end

function Beads:valueChanged(id, value)
  if id == ids.count then self.count = max(1, floor(value + 0.5))
  elseif id == ids.radius then self.radius = value
  elseif id == ids.growth then self.growth = value
  elseif id == ids.arc then self.arc = value
  elseif id == ids.reset then for k, v in pairs(defaults) do self[k] = v end
  elseif id == ids.texture then self.texture = value
  end
  self:redraw()
end

function Beads:save(stream)
  stream:writeInt(self.count)
  stream:writeDouble(self.radius)
  stream:writeDouble(self.growth)
  stream:writeDouble(self.arc)
  stream:writeString(self.texture)
end

function Beads:load(stream)
  self.count = max(1, min(100, stream:readInt()))  -- as the panel allows: damaged data must not stall the views
  self.radius = stream:readDouble()
  self.growth = stream:readDouble()
  self.arc = stream:readDouble()
  self.texture = stream:readString()
end

-- Centre and radius of every bead: they touch, along a quarter turn and more.
function Beads:beads()
  local list, r, angle = {}, self.radius, 0
  for k = 1, self.count do
    list[k] = { x = self.arc * cos(angle), y = self.arc * sin(angle), z = r, r = r }
    local next_r = r * self.growth
    angle = angle + (r + next_r) / self.arc
    r = next_r
  end
  return list
end

function Beads:getInside(x, y, z)
  for _, b in ipairs(self:beads()) do
    local dx, dy, dz = x - b.x, y - b.y, z - b.z
    if dx * dx + dy * dy + dz * dz < b.r * b.r then return 1 end
  end
  return 0
end

function Beads:wireframe(w)
  for _, b in ipairs(self:beads()) do w:sphere(b.x, b.y, b.z, b.r) end
end

function Beads:toPOV(pov)
  pov:write("union {")
  for _, b in ipairs(self:beads()) do pov:sphere(b.x, b.y, b.z, b.r) end
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Beads, "Beads")
