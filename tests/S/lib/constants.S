# The constants of the main chapter.
pi
pi == 4 * atan(1)
sin(pi / 2)
letters
LETTERS[c(1, 26)]
length(letters)
month.name
month.abb
paste(month.abb[1:3], collapse = " ")
