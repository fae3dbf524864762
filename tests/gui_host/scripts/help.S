# Help through the test front end: it shows every topic but "declined",
# which falls back to the console.
help(plot)
?lm
help(declined)
