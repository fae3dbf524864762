# A first-week data summary: a data frame of measurements built from
# vectors, its summary, the counts of a factor, group means, and a table
# of products built with matrix, apply and outer.
height <- c(172, 165, 180, 158, 169, 175, 162, 177)
weight <- c(68.5, 59, 81.2, 52.3, 64, 77.8, 55.1, 73.4)
sex <- c("m", "f", "m", "f", "f", "m", "f", "m")
group <- c("a", "b", "a", "c", "b", "a", "c", "b")
people <- data.frame(height, weight, sex, group)
people
summary(people)
summary(people$weight)
table(people$sex)
table(people$group, people$sex)
tapply(people$weight, people$sex, mean)
tapply(people$height, people$group, max)
bmi <- people$weight / (people$height / 100)^2
people$bmi <- round(bmi, 1)
people[people$bmi > 24, c("sex", "bmi")]
m <- matrix(c(people$height, people$weight), ncol = 2,
	dimnames = list(row.names(people), c("height", "weight")))
m[1:3, ]
apply(m, 2, mean)
apply(m, 2, range)
outer(1:3, 1:4)
round(outer(c(1, 2), c(0.5, 1.5), "*"), 1)
format(apply(m, 2, mean), nsmall = 2)
