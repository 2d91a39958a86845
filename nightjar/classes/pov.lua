-- Pov: what a script's toPOV method writes its POV-Ray text with. Every
-- statement comes down to write, the one native method, which sends its
-- pieces to the export and ends the line.

Pov = {}

function Pov:init()
end

function Pov:destroy()
end

-- Without a name the object gets a magenta default, which stands out in a
-- render as "no texture chosen".
function Pov:texture(name)
  if not name or name == "" then
    name = "texture { pigment { color rgb <1,0,1> } }"
  end
  self:write("material { ", name, " }")
end

-- The host's rotation angles turn the other way round from POV-Ray's.
function Pov:transforms(xforms)
  local s, r, t = xforms.scale, xforms.rotate, xforms.translate
  self:write("scale <", s.x, ",", s.y, ",", s.z, ">")
  self:write("rotate <", -r.x, ",", -r.y, ",", -r.z, ">")
  self:write("translate <", t.x, ",", t.y, ",", t.z, ">")
end

function Pov:sphere(x, y, z, r)
  if x and y and z and r then
    self:write("sphere { <", x, ",", y, ",", z, ">,", r, " }")
  end
end

function Pov:triangle(x0, y0, z0, x1, y1, z1, x2, y2, z2)
  if x0 and y0 and z0 and x1 and y1 and z1 and x2 and y2 and z2 then
    self:write("triangle { <", x0, ",", y0, ",", z0, ">,<", x1, ",", y1, ",", z1,
               ">,<", x2, ",", y2, ",", z2, "> }")
  end
end

-- f(x, y) gives the height; a vertex without one leaves its triangle out.
-- Each call is put in parentheses so that it gives exactly one value.
function Pov:heightField(x0, x1, sx, y0, y1, sy, f)
  local dx = (x1 - x0) / sx
  local dy = (y1 - y0) / sy
  self:write("mesh {")
  local j = 0
  while j < sy do
    local y = y0 + dy * j
    local i = 0
    while i < sx do
      local x = x0 + dx * i
      self:triangle(x, y, (f(x, y)), x + dx, y, (f(x + dx, y)), x, y + dy, (f(x, y + dy)))
      self:triangle(x + dx, y + dy, (f(x + dx, y + dy)), x + dx, y, (f(x + dx, y)),
                    x, y + dy, (f(x, y + dy)))
      i = i + 1
    end
    j = j + 1
  end
  self:write("}")
end

registerClass(Pov, "Pov")
