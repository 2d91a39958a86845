-- CounterStream: runs a script's save method only to count the bytes it
-- would store. Its write methods are OutputStream's own native writers in
-- counting mode: each adds the size of its value to count instead of
-- writing it, and checks its argument exactly as the real save does, so the
-- count always matches what the save writes.

CounterStream = {}

function CounterStream:init()
  self.count = 0
end

function CounterStream:destroy()
end

function CounterStream:getCount()
  return self.count
end

registerClass(CounterStream, "CounterStream")
