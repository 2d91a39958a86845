-- Helical spring: a wire wound around the Z axis, written to POV-Ray as a
-- sphere sweep. Written the way a Lua 3.2 script is written (while loops,
-- global helper functions, nil as the only false value). The plug-in folder
-- ships this one compressed, as spring.tamp.

Spring = {}

SPRING_RADIUS = 6
SPRING_WIRE = 7
SPRING_TURNS = 8
SPRING_HEIGHT = 9
SPRING_QUALITY = 10
SPRING_TEXTURE = 11

-- The quality list is shown sorted, so its entries are given in sorted order:
-- entry 1 Coarse, 2 Fine, 3 Medium; the value is the number of steps per turn.
SPRING_STEPS = { 8, 36, 16 }

function Spring:getProperties()
  return "Spring", "4E4A535052494E47",
    "7777777777777777777777777777777711197777777771111119999977777111111777999999711111199977779991111117999999777111111977779999911111199999777791111117779999997111111999777799911111179999997771111119777799999111111999997777911111177799999971117777777777999777"
end

function Spring:init()
  self.radius = 0.5
  self.wire = 0.06
  self.turns = 5
  self.height = 2
  self.quality = 3
  self.texture = ""
end

function Spring:destroy()
end

function Spring:getDialog(dialog)
  dialog:addSeparator("Spring")
  dialog:addEditBox("Coil radius", self.radius, 0.01, 100, 3)
  dialog:addEditBox("Wire radius", self.wire, 0.001, 10, 3)
  dialog:addEditBox("Turns", self.turns, 1, 200, 0)
  dialog:addEditBox("Height", self.height, 0.01, 1000, 3)
  dialog:addListBox({ "Coarse", "Fine", "Medium" }, self.quality)
  dialog:addTexture(self.texture)
end

function Spring:valueChanged(id, value)
  if id == SPRING_RADIUS then
    self.radius = value
  elseif id == SPRING_WIRE then
    self.wire = value
  elseif id == SPRING_TURNS then
    self.turns = max(1, floor(value + 0.5))
  elseif id == SPRING_HEIGHT then
    self.height = value
  elseif id == SPRING_QUALITY then
    if value >= 1 and value <= 3 then
      self.quality = value
    end
  elseif id == SPRING_TEXTURE then
    self.texture = value
  end
  self:redraw()
end

function Spring:save(stream)
  stream:writeDouble(self.radius)
  stream:writeDouble(self.wire)
  stream:writeInt(self.turns)
  stream:writeDouble(self.height)
  stream:writeByte(self.quality)
  stream:writeString(self.texture)
end

function Spring:load(stream)
  self.radius = stream:readDouble()
  self.wire = stream:readDouble()
  -- counts as the panel allows them: damaged data must not stall the views
  self.turns = max(1, min(200, stream:readInt()))
  self.height = stream:readDouble()
  self.quality = stream:readByte()
  self.texture = stream:readString()
  if self.quality < 1 or self.quality > 3 then
    self.quality = 3
  end
end

-- Number of points along the wire and the point number k of them.
function spring_points(spring)
  return spring.turns * SPRING_STEPS[spring.quality] + 1
end

function spring_point(spring, k)
  local steps = SPRING_STEPS[spring.quality]
  local a = 2 * PI * k / steps
  local z = spring.height * k / (spring_points(spring) - 1)
  return spring.radius * cos(a), spring.radius * sin(a), z
end

-- Inside when the point is nearer to the wire than the wire's radius. At
-- the point's angle around the axis (a fraction f of a turn) the wire passes
-- at the heights pitch * (f + m), m = 0, 1, ...; the nearest one counts.
function Spring:getInside(x, y, z)
  local pitch = self.height / self.turns
  local f = atan2(y, x) / (2 * PI)
  if f < 0 then
    f = f + 1
  end
  local m = max(0, min(floor(z / pitch - f + 0.5), floor(self.turns - f)))
  local d = sqrt(x * x + y * y) - self.radius
  local dz = z - pitch * (f + m)
  if d * d + dz * dz < self.wire * self.wire then
    return 1
  end
  return 0
end

function Spring:wireframe(w)
  local n = spring_points(self)
  local x0, y0, z0 = spring_point(self, 0)
  local k = 1
  while k < n do
    local x1, y1, z1 = spring_point(self, k)
    w:line(x0, y0, z0, x1, y1, z1)
    x0 = x1
    y0 = y1
    z0 = z1
    k = k + 1
  end
end

function Spring:toPOV(pov)
  local n = spring_points(self)
  pov:write("sphere_sweep { linear_spline ", n, ",")
  local k = 0
  while k < n do
    local x, y, z = spring_point(self, k)
    pov:write("  <", x, ",", y, ",", z, ">, ", self.wire)
    k = k + 1
  end
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Spring, "Spring")
