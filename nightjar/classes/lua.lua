-- dumpObject(object): shows every field of a table in a message box, one
-- line per field, in the order of next: its key and value as tostring gives
-- them and the value's type. A diagnostic for script authors; next, tostring,
-- type and the joining of the lines are taken once, so that a script's
-- globals of those names cannot break it. The lines are joined once at the
-- end, so that a table of many fields costs time in proportion to its size.
local next, tostring, type, concat = next, tostring, type, table.concat

function dumpObject(object)
  local lines, count = {}, 0
  local key, value = next(object, nil)
  while key ~= nil do
    count = count + 1
    lines[count] = "index=" .. tostring(key) .. "\tvalue=" .. tostring(value)
                   .. "\ttype=" .. type(value) .. "\n"
    key, value = next(object, key)
  end
  messageBox("dumpObject", concat(lines))
end
