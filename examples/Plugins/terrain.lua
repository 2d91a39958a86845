-- Terrain: a square height field whose heights come from a formula. The
-- wireframe and the POV-Ray mesh are both built by the plug-in's own
-- heightField helpers from the same function, so the views show exactly the
-- surface that is rendered. Uses the newer syntax the plug-in also accepts.

Terrain = {}

local ids = { size = 6, cells = 7, height = 8, waves = 9, hill = 10, ripples = 11,
              custom = 12, formula = 13, texture = 14 }

-- The built-in shapes, each giving a height from -1 to 1 for x, y in -1..1.
local shapes = {
  function(x, y) return sin(3 * x) * cos(3 * y) end,                -- waves
  function(x, y) return 2 * exp(-3 * (x * x + y * y)) - 1 end,      -- hill
  function(x, y) local r = sqrt(x * x + y * y) return cos(9 * r) * exp(-r) end,  -- ripples
}

function Terrain:getProperties()
  return "Terrain", "4E4A544552524149",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB777777777777777777777777777777777772A777777777777A2A2A2777777777A2A2A2A2777777722A2A2A2A2777772AA2A2A2A2A2A772A22A2A2A2A2A2A2A2AA2A2A2A2A2A2A2A22A2A2A2A2A2A2A2AA2A2A2A2A2A2A2A22A2A2A2A2A2A2A2A"
end

function Terrain:init()
  self.size = 4
  self.cells = 16
  self.height = 0.5
  self.shape = 1          -- 1..3 the built-in shapes, 4 the formula
  self.formula = "sin(x*y*4)"
  self.texture = ""
end

function Terrain:destroy() end

function Terrain:getDialog(dialog)
  dialog:addSeparator("Terrain")
  dialog:addEditBox("Size", self.size, 0.1, 1000, 2)
  dialog:addEditBox("Cells", self.cells, 1, 64, 0)
  dialog:addEditBox("Height", self.height, 0, 100, 3)
  dialog:addRadioButton("Waves", self.shape == 1 or nil)
  dialog:addRadioButton("Hill", self.shape == 2 or nil)
  dialog:addRadioButton("Ripples", self.shape == 3 or nil)
  dialog:addRadioButton("Formula", self.shape == 4 or nil)
  dialog:addTextEdit("z = (x, y in -1..1)", self.formula)
  dialog:addTexture(self.texture)
end

function Terrain:valueChanged(id, value)
  if id == ids.size then self.size = value
  elseif id == ids.cells then self.cells = max(1, min(64, floor(value + 0.5)))
  elseif id == ids.height then self.height = value
  elseif id >= ids.waves and id <= ids.custom then self.shape = id - ids.waves + 1
  elseif id == ids.formula then self.formula = value
  elseif id == ids.texture then self.texture = value
  end
  self:redraw()
end

function Terrain:save(stream)
  stream:writeDouble(self.size)
  stream:writeInt(self.cells)
  stream:writeDouble(self.height)
  stream:writeByte(self.shape)
  stream:writeString(self.formula)
  stream:writeString(self.texture)
end

function Terrain:load(stream)
  self.size = stream:readDouble()
  self.cells = max(1, min(64, stream:readInt()))  -- as the panel allows: damaged data must not stall the views
  self.height = stream:readDouble()
  self.shape = stream:readByte()
  self.formula = stream:readString()
  self.texture = stream:readString()
end

-- The formula is an expression in x and y, compiled once per use. It comes
-- from the scene file, so it may hold only numbers, x, y, the arithmetic
-- operators and the mathematics functions listed here, and it runs with
-- nothing else in reach: a formula can neither change the plug-in's state
-- nor run for ever. It is at most as long as the panel's field holds (255
-- characters), so that a crafted scene file cannot make every view evaluate
-- a formula of a million terms. One that breaks these rules, does not
-- compile or gives no number leaves the ground flat.
local formula_env = {}
for _, name in ipairs({ "abs", "acos", "asin", "atan", "atan2", "ceil", "cos", "deg", "exp", "floor",
                        "log", "log10", "max", "min", "mod", "rad", "sin", "sqrt", "tan", "PI" }) do
  formula_env[name] = _G[name]
end

local formula_limit = 255

local function formula_allowed(text)
  if string.len(text) > formula_limit then return false end
  if string.find(text, "[^%w%s_%.%+%-%*/%^%(%),]") then return false end
  -- numbers (1.5, 2e3) are taken out first, so that their letters are no names
  for name in string.gmatch(string.gsub(text, "%d[%w_%.]*", "0"), "[%a_][%w_]*") do
    if name ~= "x" and name ~= "y" and not formula_env[name] then return false end
  end
  return true
end

local function flat() return 0 end

local function formula_shape(text)
  text = tostring(text or "")
  if not formula_allowed(text) then return flat end
  local chunk = loadstring("local x, y = ... return " .. text, "Terrain formula")
  if not chunk then return flat end
  setfenv(chunk, formula_env)
  return function(x, y)
    local ok, z = pcall(chunk, x, y)
    return (ok and type(z) == "number") and z or 0
  end
end

-- The height function in object coordinates.
function Terrain:surface()
  local shape = shapes[self.shape] or formula_shape(self.formula)
  local half, h = self.size / 2, self.height
  return function(x, y) return h * shape(x / half, y / half) end
end

function Terrain:getInside(x, y, z)
  local half = self.size / 2
  if abs(x) > half or abs(y) > half then return 0 end
  return z <= self:surface()(x, y) and 1 or 0
end

function Terrain:wireframe(w)
  local half = self.size / 2
  w:heightField(-half, half, self.cells, -half, half, self.cells, self:surface())
end

function Terrain:toPOV(pov)
  local half = self.size / 2
  pov:write("object {")
  pov:heightField(-half, half, self.cells, -half, half, self.cells, self:surface())
  pov:texture(self.texture)
  pov:transforms(self.xforms)
  pov:write("}")
end

registerClass(Terrain, "Terrain")
