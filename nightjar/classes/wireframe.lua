-- Wireframe: what a script's wireframe method draws with. Every shape comes
-- down to line, the one native method, which hands a segment to the host.
-- Angles are in degrees; cos and sin take radians.

Wireframe = {}

-- numbers(method, required, ...) checks a method's arguments as line does
-- its own, and reports a wrong one at the line of the script that called.
local numbers = __numbers

-- The arc helpers are locals of this chunk, not methods: scripts see only the
-- methods below.
local function radians(a)
  return a / 180 * 3.1415927
end

-- Arc angles are stepped in 30-degree steps; beyond this magnitude the steps
-- (and the turns added to bring the end past the start) would never finish,
-- and an infinite or undefined angle would loop for ever.
local arcLimit = 1000000

-- Draws the arc from angle i to angle j through every multiple of 30 between
-- them; point(a) gives the point at angle a (in degrees).
local function arc(self, i, j, point)
  i = i or 0
  j = j or 360
  if not (abs(i) <= arcLimit and abs(j) <= arcLimit) then
    error("arc angles must be numbers within -1000000 and 1000000 degrees")
  end
  while j < i do
    j = j + 360
  end
  local o = i
  local x, y, z
  while 1 do
    local px, py, pz = x, y, z
    x, y, z = point(o)
    if o ~= i then
      self:line(px, py, pz, x, y, z)
    end
    if o == j then
      return
    end
    o = (floor(o / 30) + 1) * 30
    if o > j then
      o = j
    end
  end
end

function Wireframe:init()
end

function Wireframe:destroy()
end

function Wireframe:order(a, b)
  numbers("order", 2, a, b)
  if a < b then
    return a, b
  end
  return b, a
end

function Wireframe:squareX(y0, z0, y1, z1, x)
  numbers("squareX", 5, y0, z0, y1, z1, x)
  y0, y1 = self:order(y0, y1)
  z0, z1 = self:order(z0, z1)
  self:line(x, y0, z0, x, y1, z0)
  self:line(x, y1, z0, x, y1, z1)
  self:line(x, y1, z1, x, y0, z1)
  self:line(x, y0, z1, x, y0, z0)
end

function Wireframe:squareY(x0, z0, x1, z1, y)
  numbers("squareY", 5, x0, z0, x1, z1, y)
  x0, x1 = self:order(x0, x1)
  z0, z1 = self:order(z0, z1)
  self:line(x0, y, z0, x1, y, z0)
  self:line(x1, y, z0, x1, y, z1)
  self:line(x1, y, z1, x0, y, z1)
  self:line(x0, y, z1, x0, y, z0)
end

function Wireframe:squareZ(x0, y0, x1, y1, z)
  numbers("squareZ", 5, x0, y0, x1, y1, z)
  x0, x1 = self:order(x0, x1)
  y0, y1 = self:order(y0, y1)
  self:line(x0, y0, z, x1, y0, z)
  self:line(x1, y0, z, x1, y1, z)
  self:line(x1, y1, z, x0, y1, z)
  self:line(x0, y1, z, x0, y0, z)
end

function Wireframe:cube(x0, y0, z0, x1, y1, z1)
  numbers("cube", 6, x0, y0, z0, x1, y1, z1)
  x0, x1 = self:order(x0, x1)
  y0, y1 = self:order(y0, y1)
  z0, z1 = self:order(z0, z1)
  self:squareZ(x0, y0, x1, y1, z0)
  self:squareZ(x0, y0, x1, y1, z1)
  self:line(x0, y0, z0, x0, y0, z1)
  self:line(x1, y0, z0, x1, y0, z1)
  self:line(x1, y1, z0, x1, y1, z1)
  self:line(x0, y1, z0, x0, y1, z1)
end

function Wireframe:circleX(x, y, z, r, i, j)
  numbers("circleX", 4, x, y, z, r, i, j)
  arc(self, i, j, function(a)
    a = radians(a)
    return x, y + r * cos(a), z + r * sin(a)
  end)
end

function Wireframe:circleY(x, y, z, r, i, j)
  numbers("circleY", 4, x, y, z, r, i, j)
  arc(self, i, j, function(a)
    a = radians(a)
    return x + r * cos(a), y, z + r * sin(a)
  end)
end

function Wireframe:circleZ(x, y, z, r, i, j)
  numbers("circleZ", 4, x, y, z, r, i, j)
  arc(self, i, j, function(a)
    a = radians(a)
    return x + r * cos(a), y + r * sin(a), z
  end)
end

function Wireframe:cylinderZ(x0, y0, z0, z1, r)
  numbers("cylinderZ", 5, x0, y0, z0, z1, r)
  self:circleZ(x0, y0, z0, r)
  self:circleZ(x0, y0, z1, r)
  for o = 0, 330, 30 do
    local a = radians(o)
    local x, y = x0 + r * cos(a), y0 + r * sin(a)
    self:line(x, y, z0, x, y, z1)
  end
end

function Wireframe:sphere(x, y, z, r)
  numbers("sphere", 4, x, y, z, r)
  for o = 15, 165, 15 do
    local a = radians(o)
    local b, s = r * cos(a), r * sin(a)
    self:circleX(x + b, y, z, s)
    self:circleY(x, y + b, z, s)
    self:circleZ(x, y, z + b, s)
  end
end

-- f(x, y) gives the height. Each call is put in parentheses so that an f
-- returning nothing gives nil (an argument error in line) instead of leaving
-- the coordinate out.
function Wireframe:heightField(x0, x1, sx, y0, y1, sy, f)
  numbers("heightField", 6, x0, x1, sx, y0, y1, sy)
  local dx = (x1 - x0) / sx
  local dy = (y1 - y0) / sy
  local i, j = 0, 0
  while j < sy do
    local y = y0 + dy * j
    i = 0
    while i < sx do
      local x = x0 + dx * i
      self:line(x, y, (f(x, y)), x + dx, y, (f(x + dx, y)))
      self:line(x, y, (f(x, y)), x, y + dy, (f(x, y + dy)))
      i = i + 1
    end
    j = j + 1
  end
  i = 0
  while i < sx do
    local x = x0 + dx * i
    self:line(x, y1, (f(x, y1)), x + dx, y1, (f(x + dx, y1)))
    i = i + 1
  end
  j = 0
  while j < sy do
    local y = y0 + dy * j
    self:line(x1, y, (f(x1, y)), x1, y + dy, (f(x1, y + dy)))
    j = j + 1
  end
end

registerClass(Wireframe, "Wireframe")
