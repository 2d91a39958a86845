-- OutputStream: what a script's save method writes its stored values with.
-- The write methods are native; they hand the encoded values to the host.

OutputStream = {}

function OutputStream:init()
end

function OutputStream:destroy()
end

registerClass(OutputStream, "OutputStream")
