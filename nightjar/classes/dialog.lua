-- Dialog: what a script's getDialog method describes its panel with. Each
-- add method appends one control; the template builder lays them out in one
-- column in the order added. The placeholder @FIRST_ID@ is the first control
-- id, filled in when the class is made.

Dialog = {}

function Dialog:init()
  self.controls = {n = 0}
  self.byID = {n = @FIRST_ID@}
end

function Dialog:destroy()
  self.controls = nil
end

-- Gives the control the next free id and takes ids of them (a texture takes
-- two: its button and its name field).
function Dialog:add(control, ids)
  local controls, byID = self.controls, self.byID
  control.id = byID.n
  controls[controls.n] = control
  controls.n = controls.n + 1
  if ids ~= 0 then
    byID[control.id] = control
    byID.n = byID.n + ids
    return control.id
  end
end

function Dialog:addEditBox(label, value, min, max, decimals)
  return self:add({type = "editBox", label = label or "", value = value or 0,
                   min = min or 0, max = max or 1, decimals = decimals or 3}, 1)
end

function Dialog:addTextEdit(label, value)
  return self:add({type = "textEdit", label = label or "", value = value or ""}, 1)
end

function Dialog:addTexture(value)
  return self:add({type = "texture", value = value or ""}, 2)
end

function Dialog:addSeparator(label)
  return self:add({type = "separator", label = label or ""}, 1)
end

function Dialog:addCheckBox(label, value)
  return self:add({type = "checkBox", label = label or "", value = value}, 1)
end

function Dialog:addButton(label)
  return self:add({type = "button", label = label or ""}, 1)
end

function Dialog:addListBox(options, value)
  return self:add({type = "listBox", options = options or {}, value = value}, 1)
end

function Dialog:addRadioButton(label, value)
  return self:add({type = "radioButton", label = label or "", value = value}, 1)
end

registerClass(Dialog, "Dialog")
