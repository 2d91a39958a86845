-- Vase: a surface of revolution around Z from a profile typed as numbers
-- (pairs of radius and height), open at the top and standing on a round
-- foot. The profile is a text field, so any shape can be typed in; bad input
-- keeps the last good one.

Vase = {}

local ids = { profile = 6, foot = 7, texture = 8 }

function Vase:getProperties()
  return "Vase", "4E4A564153450001",
    "7777777777777777777777777777777777777455554777777777455555547777777745555554777777744555555447777774555555554777777455555555477777745555555547777774555555554777777445555554477777774555555477777777455555547777777774555547777777777455554777777777777777777777"
end

function Vase:init()
  self.profile = "0.35 0  0.55 0.4  0.45 0.9  0.25 1.25  0.3 1.5"
  self.foot = 0.05
  self.texture = ""
end

function Vase:destroy() end

function Vase:getDialog(dialog)
  dialog:addSeparator("Vase")
  dialog:addTextEdit("Profile: radius height ...", self.profile)
  dialog:addEditBox("Foot height", self.foot, 0, 10, 3)
  dialog:addTexture(self.texture)
end

-- The profile as a list of {r, h}; nil unless it holds at least two points.
local function parse_profile(text)
  local numbers = {}
  for word in string.gmatch(text or "", "%S+") do
    local v = tonumber(word)
    if not v then return nil end
    numbers[#numbers + 1] = v
  end
  if #numbers < 4 or #numbers % 2 ~= 0 then return nil end
  local points = {}
  for k = 1, #numbers, 2 do points[#points + 1] = { r = abs(numbers[k]), h = numbers[k + 1] } end
  return points
end

function Vase:valueChanged(id, value)
  if id == ids.profile then
    if parse_profile(value) then self.profile = value
    else messageBox("Vase", "The profile needs pairs of numbers: radius height radius height ...") end
  elseif id == ids.foot then self.foot = value
  elseif id == ids.texture then self.texture = value
  end
  self:redraw()
end

function Vase:save(stream)
  stream:writeString(self.profile)
  stream:writeDouble(self.foot)
  stream:writeString(self.texture)
end

function Vase:load(stream)
  self.profile = stream:readString()
  self.foot = stream:readDouble()
  self.texture = stream:readString()
end

function Vase:points()
  return parse_profile(self.profile) or parse_profile("0.5 0 0.5 1")
end

-- The opening at the top: a well down the profile's last section, narrower
-- than that section everywhere, so that it never cuts through the wall.
-- Radius, bottom and top; nil when the profile does not end going up.
local function opening(pts)
  local a, b = pts[#pts - 1], pts[#pts]
  if b.h <= a.h then return nil end
  return 0.8 * min(a.r, b.r), b.h - 0.9 * (b.h - a.h), b.h
end

function Vase:getInside(x, y, z)
  local pts, r = self:points(), sqrt(x * x + y * y)
  local well, bottom, top = opening(pts)
  if well and r < well and z > bottom and z <= top then return 0 end
  for k = 1, #pts - 1 do
    local a, b = pts[k], pts[k + 1]
    if (z - a.h) * (z - b.h) <= 0 and a.h ~= b.h then
      local t = (z - a.h) / (b.h - a.h)
      return r <= a.r + t * (b.r - a.r) and 1 or 0
    end
  end
  return 0
end

function Vase:wireframe(w)
  local pts = self:points()
  for _, p in ipairs(pts) do w:circleZ(0, 0, p.h, p.r) end
  -- twelve meridians joining the rings
  for o = 0, 330, 30 do
    local c, s = cos(rad(o)), sin(rad(o))
    for k = 1, #pts - 1 do
      local a, b = pts[k], pts[k + 1]
      w:line(a.r * c, a.r * s, a.h, b.r * c, b.r * s, b.h)
    end
  end
  local well, bottom, top = opening(pts)
  if well then
    w:circleZ(0, 0, top, well)
    w:circleZ(0, 0, bottom, well)
  end
  if self.foot > 0 then w:cylinderZ(0, 0, pts[1].h - self.foot, pts[1].h, pts[1].r) end
end

function Vase:toPOV(pov)
  local pts = self:points()
  local well, bottom, top = opening(pts)
  pov:write("union {")
  -- with an opening, the body is the lathe less the well
  if well then pov:write("  difference {") end
  pov:write("  lathe { linear_spline ", #pts + 2, ",")
  -- close the outline along the axis so that the solid is watertight
  pov:write("    <0,", pts[1].h, ">,")
  for _, p in ipairs(pts) do pov:write("    <", p.r, ",", p.h, ">,") end
  pov:write("    <0,", pts[#pts].h, ">")
  pov:write("    rotate <90,0,0>")
  pov:write("  }")
  if well then
    -- reaching a little past the top, so that no skin is left over the opening
    pov:write("  cylinder { <0,0,", bottom, ">, <0,0,", top + (top - bottom) * 0.1, ">, ", well, " }")
    pov:write("  }")
  end
  if self.foot > 0 then
    pov:write("  cylinder { <0,0,", pts[1].h - self.foot, ">, <0,0,", pts[1].h, ">, ", pts[1].r, " }")
  end
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Vase, "Vase")
