-- Star prism: a star outline extruded along Z, written to POV-Ray as a mesh
-- of triangles (the caps as fans, the sides as quads of two triangles).
-- Written the way a Lua 3.2 script is written.

StarPrism = {}

STAR_POINTS = 6
STAR_OUTER = 7
STAR_INNER = 8
STAR_HEIGHT = 9
STAR_BOX = 10
STAR_TEXTURE = 11

function StarPrism:getProperties()
  return "Star prism", "4E4A535441525052",
    "7777777777777777777777777C77777777777777CCC77777777C7777CCC7777777CCCC7CCCC7777777CCCCCCCCC77777777CCCCCCCCCC77777777CCCCCCCCCC777777CCCCCCCCCC7777CCCCCCCCCC77777CCCCCCCCC7777777CCCC7CCCC77777777C7777CCC7777777777777CCC77777777777777C7777777777777777777777"
end

function StarPrism:init()
  self.points = 5
  self.outer = 1
  self.inner = 0.45
  self.height = 0.3
  self.box = nil
  self.texture = ""
end

function StarPrism:destroy()
end

function StarPrism:getDialog(dialog)
  dialog:addSeparator("Star prism")
  dialog:addEditBox("Points", self.points, 3, 48, 0)
  dialog:addEditBox("Outer radius", self.outer, 0.01, 100, 3)
  dialog:addEditBox("Inner radius", self.inner, 0.01, 100, 3)
  dialog:addEditBox("Height", self.height, 0.001, 100, 3)
  dialog:addCheckBox("Show bounding box", self.box)
  dialog:addTexture(self.texture)
end

function StarPrism:valueChanged(id, value)
  if id == STAR_POINTS then
    self.points = max(3, floor(value + 0.5))
  elseif id == STAR_OUTER then
    self.outer = value
  elseif id == STAR_INNER then
    self.inner = value
  elseif id == STAR_HEIGHT then
    self.height = value
  elseif id == STAR_BOX then
    self.box = value
  elseif id == STAR_TEXTURE then
    self.texture = value
  end
  self:redraw()
end

function StarPrism:save(stream)
  stream:writeInt(self.points)
  stream:writeDouble(self.outer)
  stream:writeDouble(self.inner)
  stream:writeDouble(self.height)
  stream:writeBoolean(self.box)
  stream:writeString(self.texture)
end

function StarPrism:load(stream)
  -- as the panel allows: damaged data must not stall the views
  self.points = max(3, min(48, stream:readInt()))
  self.outer = stream:readDouble()
  self.inner = stream:readDouble()
  self.height = stream:readDouble()
  self.box = stream:readBoolean()
  self.texture = stream:readString()
end

-- Corner k of the outline, 0 <= k < 2 * points: even corners are the tips.
function star_corner(star, k)
  local r = star.inner
  if mod(k, 2) == 0 then
    r = star.outer
  end
  local a = PI * k / star.points + PI / 2
  return r * cos(a), r * sin(a)
end

function StarPrism:getInside(x, y, z)
  if z < 0 or z > self.height then
    return 0
  end
  -- the point is inside when it lies inside one of the triangles of the fan
  local n = 2 * self.points
  local k = 0
  while k < n do
    local ax, ay = star_corner(self, k)
    local bx, by = star_corner(self, k + 1)
    local d = ax * by - ay * bx
    local s = (x * by - y * bx) / d
    local t = (ax * y - ay * x) / d
    if s >= 0 and t >= 0 and s + t <= 1 then
      return 1
    end
    k = k + 1
  end
  return 0
end

function StarPrism:wireframe(w)
  local n = 2 * self.points
  local h = self.height
  local k = 0
  while k < n do
    local ax, ay = star_corner(self, k)
    local bx, by = star_corner(self, k + 1)
    w:line(ax, ay, 0, bx, by, 0)
    w:line(ax, ay, h, bx, by, h)
    w:line(ax, ay, 0, ax, ay, h)
    k = k + 1
  end
  if self.box then
    w:cube(-self.outer, -self.outer, 0, self.outer, self.outer, h)
  end
end

function StarPrism:toPOV(pov)
  local n = 2 * self.points
  local h = self.height
  pov:write("mesh {")
  local k = 0
  while k < n do
    local ax, ay = star_corner(self, k)
    local bx, by = star_corner(self, k + 1)
    pov:triangle(0, 0, 0, bx, by, 0, ax, ay, 0)
    pov:triangle(0, 0, h, ax, ay, h, bx, by, h)
    pov:triangle(ax, ay, 0, bx, by, 0, bx, by, h)
    pov:triangle(ax, ay, 0, bx, by, h, ax, ay, h)
    k = k + 1
  end
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(StarPrism, "StarPrism")
