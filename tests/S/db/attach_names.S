# A data frame or list attached without a name is attached under the name
# the user wrote for it, and detach by that name takes it off again.
dq <- data.frame(u = 1:2, v = 3:4)
attach(dq)
search()[2]
u + v
detach("dq")
search()[2] == "dq"
attach(list(w = 5))
search()[2]
w
detach(2)
attach(dq, name = "other")
search()[2]
detach("other")
