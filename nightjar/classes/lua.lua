-- dumpObject(object): shows every field of a table in a message box, one
-- line per field, in the order of next: its key and value as tostring gives
-- them and the value's type. A diagnostic for script authors; next, tostring
-- and type are taken once, so that a script's globals of those names cannot
-- break it.
local next, tostring, type = next, tostring, type

function dumpObject(object)
  local text = ""
  local key, value = next(object, nil)
  while key ~= nil do
    text = text .. "index=" .. tostring(key) .. "\tvalue=" .. tostring(value)
                .. "\ttype=" .. type(value) .. "\n"
    key, value = next(object, key)
  end
  messageBox("dumpObject", text)
end
