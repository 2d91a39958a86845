-- CounterStream: runs a script's save method only to count the bytes it
-- would store. The placeholders @..._SIZE@ are the encoded sizes of a
-- boolean, a byte, an int, a double and a string's length, filled in when the
-- class is made, so the count always matches what OutputStream writes.

CounterStream = {}

function CounterStream:init()
  self.count = 0
end

function CounterStream:destroy()
end

function CounterStream:getCount()
  return self.count
end

function CounterStream:writeBoolean(b)
  self.count = self.count + @BOOLEAN_SIZE@
end

function CounterStream:writeByte(b)
  self.count = self.count + @BYTE_SIZE@
end

function CounterStream:writeInt(i)
  self.count = self.count + @INT_SIZE@
end

function CounterStream:writeDouble(d)
  self.count = self.count + @DOUBLE_SIZE@
end

function CounterStream:writeString(s)
  self.count = self.count + strlen(s) + @LENGTH_SIZE@
end

registerClass(CounterStream, "CounterStream")
