-- Scene: the class of the global scene, through which a script asks the host
-- to refresh its views (scene:invalidate(), a native method).
registerClass({
  init = function(self) end,
  destroy = function(self) end
}, "Scene")
