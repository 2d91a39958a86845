-- instantiate(template): a new instance of a class, a deep copy of its
-- template. Every nested table is copied, so that each instance owns its
-- data (its own xforms, for example); numbers, texts, functions and userdata
-- are shared, and keys are never copied. A template that holds itself makes
-- the copy recurse until the language reports a stack overflow.
--
-- The global instantiate is looked up at each use, so a script that assigns
-- another function to it changes how every later instance is made. next and
-- type are taken once, so that a script's global of either name cannot.
local next, type = next, type

function instantiate(template)
  local object = {}
  local key, value = next(template, nil)
  while key ~= nil do
    if type(value) == "table" then
      object[key] = instantiate(value)
    else
      object[key] = value
    end
    key, value = next(template, key)
  end
  return object
end
