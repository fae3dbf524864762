# S dialogs for the graphical front end.  A dialog is a list of title, size,
# position, font.name, font.size, controls, set.focus and default.button; a
# control a list of type, options, label, value, size, position, id and
# hook.  A negative position, or an id of 0, is filled in by
# dialog.defaults.

dialog.control <- function(type, label = "", value = NULL, options = character(0),
	size = c(40, 12), position = c(-1, -1), id = 0, hook = NULL)
list(type = type, options = as.character(options), label = label, value = value,
	size = as.integer(size), position = as.integer(position), id = as.integer(id), hook = hook)

dialog.object <- function(title, controls, size = c(0, 0), position = c(-1, -1),
	font.name = NULL, font.size = NULL, set.focus = NULL, default.button = NULL)
list(title = title, size = as.integer(size), position = as.integer(position),
	font.name = font.name, font.size = font.size, controls = controls,
	set.focus = set.focus, default.button = default.button)

is.dialog <- function(x, error = F)
.Internal(is.dialog(x, error), "S_ValidSGUIObject", T, 1)

is.dialog.control <- function(x, error = F)
.Internal(is.dialog.control(x, error), "S_ValidSGUIObject", T, 0)

# A prototype of what the component base.index (sub.index: one element of
# it) of a dialog or control must hold.
dialog.value.prototype <- function(value, base.index, sub.index = 0, control = NULL, name = "value")
.dialog.value.prototype(value, name, base.index, sub.index, control, !is.null(control))

# The .Internal call takes its arguments from a function of as many.
.dialog.value.prototype <- function(value, name, base.index, sub.index, control, is.control)
.Internal(.dialog.value.prototype(value, name, base.index, sub.index, control, is.control),
	"S_ValidDialogValue", T, 0)

# The dialog with the positions and size it lacked (layout = T) and ids.
dialog.defaults <- function(dialog, layout = T)
.Internal(dialog.defaults(dialog, layout), "S_FillSDlgDefaults", T, 0)

# Shows the dialog; its button, values, changed flags and focus, or an
# error when it is cancelled.
dialog.display <- function(dialog)
.Internal(dialog.display(dialog), "S_DisplaySDlg", T, 0)

dialog.line.count <- function(text)
.Internal(dialog.line.count(text), "S_LineCount", T, 0)

dialog.slider.widest <- function(value)
.Internal(dialog.slider.widest(as.double(value)), "S_SliderWidestValue", T, 0)

dialog.text.width <- function(text, type = 0, underline = F)
.C("S_DialogUnitWidth", as.character(text), length(text), as.integer(type),
	as.integer(underline), integer(1))[[5]]

dialog.slider.steps <- function(value, operation, argument = 0)
.C("S_SliderValues", as.double(value), as.integer(operation), as.double(argument), double(1))[[4]]

# The argument dialog of a function: one row per argument; the button
# pressed ("OK", "Cancel", "Methods", "Generic" or "FileOpen").
argument.dialog <- function(title, arg.names, arg.values = rep("", length(arg.names)),
	result.name = "", history = 0, default.button = "OK", methods = 0)
.C("S_ArgDialog", as.character(title), as.character(result.name), length(arg.names),
	as.character(arg.names), as.character(arg.values), as.integer(0), as.integer(history),
	as.character(default.button), as.integer(methods), "", as.integer(0))[[10]]

# The values kept in an argument file ("__last.arg": the session's
# last-arguments file) for the function, as a list named by argument;
# NULL when it cannot be read, or with status = T the status of reading.
read.argfile <- function(file = "__last.arg", fun = "", status = F)
{
	if(status) .read.argfile.status(file, fun)
	else .read.argfile(file, fun)
}

.read.argfile <- function(file, fun)
.Internal(.read.argfile(file, fun), "S_read_argfile", T, 0)

.read.argfile.status <- function(file, fun)
.Internal(.read.argfile.status(file, fun), "S_read_argfile", T, 1)

simulate.keystrokes <- function(keys)
invisible(.C("S_simulate_keystrokes", as.character(keys))[[1]])

# The history lines that hold the pattern, as the front end finds them;
# oldest first when forward, else by its groups, newest first.
history.search <- function(lines, pattern, forward = T, max = length(lines))
{
	r <- .C("S_HistSearch", as.character(lines), length(lines), as.character(pattern),
		as.integer(0), as.integer(0), as.integer(0), as.integer(if(forward) 1 else 0),
		character(max), as.integer(max), as.integer(0))
	r[[8]][seq(length = min(r[[9]], max))]
}
