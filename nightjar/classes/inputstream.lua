-- InputStream: what a script's load method reads its stored values with.
-- The read methods are native; they take the values from the host's stream.

InputStream = {}

function InputStream:init()
end

function InputStream:destroy()
end

registerClass(InputStream, "InputStream")
