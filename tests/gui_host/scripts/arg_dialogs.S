# Argument dialogs through the test front end: the template of a function
# of seven arguments (five rows shown, the others hidden in the fifth row's
# place, a scroll bar), of one without arguments, and the button pressed.
argument.dialog("lm", c("formula", "data", "weights", "subset", "na.action", "method", "model"),
	result.name = "fit", default.button = "Cancel")
argument.dialog("Methods of lm", character(0), history = -1, methods = 1)
simulate.keystrokes("%{F4}")
{
	simulate.keystrokes("refuse")
}
