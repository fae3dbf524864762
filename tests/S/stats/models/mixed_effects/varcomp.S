# varcomp by MINQUE(0) against numpy; written by golden/gen_varcomp.py.
near <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
d1 <- data.frame(y = c(9.11, 8.614, 9.137, 9.622, 11.531, 9.98, 10.804, 10.462, 7.385, 8.865, 8.183, 10.346, 8.574, 8.869, 7.547, 9.255, 12.411, 11.602, 10.691, 11.037), g = factor(c("a", "a", "a", "a", "b", "b", "b", "b", "c", "c", "c", "c", "d", "d", "d", "d", "e", "e", "e", "e")))
is.random(d1$g) <- T
v <- varcomp(y ~ g, data = d1)
c(oneway = T, var = near(v$variances, c(1.4970247124999998, 0.6543286500000017), 1e-10), coef = near(coef(v), c(9.701250000000002), 1e-10),
	ranef = near(ranef(v), c(-0.5233164204539693, 0.8951820939031685, -0.9073522432160542, -1.0277014975323417, 1.5631880672991896), 1e-9), named = all(names(v$variances) == c("g", "Residuals")))
near(v$variances, c(1.4970247125000005, 0.6543286500000001), 1e-10)
d2 <- data.frame(y = c(6.506, 6.621, 6.028, 6.849, 6.926, 6.139, 6.164, 7.754, 8.691, 7.347, 6.795, 6.836, 5.98, 2.159, 2.217, 2.252, 1.32, 4.158, 5.019, 3.586, 5.276, 3.206, 4.968, 4.291), A = factor(c("A1", "A1", "A1", "A1", "A2", "A2", "A2", "A2", "A2", "A2", "A2", "A2", "A2", "A3", "A3", "A3", "A3", "A3", "A3", "A3", "A3", "A3", "A3", "A3")), B = factor(c("B1", "B1", "B2", "B2", "B1", "B1", "B1", "B2", "B2", "B2", "B3", "B3", "B3", "B1", "B1", "B1", "B2", "B2", "B3", "B3", "B3", "B4", "B4", "B4")))
is.random(d2$B) <- T
options(contrasts = c("contr.treatment", "contr.poly"))
v <- varcomp(y ~ A + A:B, data = d2)
c(nested = T, var = near(v$variances, c(0.8119694580212009, 0.5634091093073765), 1e-10), coef = near(coef(v), c(6.5009999999999994, 0.45811111111111313, -3.0532025451954174), 1e-9),
	ranef = near(ranef(v), c(0.04640147844622088, -0.04640147844622003, -0.4462336283922518, 0.7890529518021914, -0.34281932340994237, -1.0058238719958803, -0.5262279971496094, 0.957694332288646, 0.5743575368568402), 1e-9))
is.random(d2) <- T
v <- varcomp(y ~ A + A:B, data = d2)
c(random2 = T, var = near(v$variances, c(5.02263402873714, 0.32541907508225315, 0.4126329735872337), 1e-10), coef = near(coef(v), c(5.6275956095798), 1e-9),
	ranef = near(ranef(v), c(0.8294959083019453, 1.2918240275573138, -2.121319935859267, 0.06512137294272607, -0.011377900947812741, -0.35830767682755976, 0.7108101273350147, -0.2688044988327972, -0.9116266581724108, -0.4695682553079595, 0.7877622161627088, 0.45599127364809044), 1e-9))
v
d3 <- data.frame(y = c(1.5, 2, 3.5), g = factor(c("a", "a", "a")), x = c(1.5, 2.5, 3))
is.random(d3$g) <- T
r <- try(varcomp(y ~ g, data = d3))
is.random(d3$x) <- T
r <- try(varcomp(y ~ x, data = d3))
r <- try(varcomp(y ~ g, data = d3[integer(0), ]))
r <- try(varcomp(y ~ g, data = d1, control = list(tol = 1e-8, step = 2)))
z <- .Fortran("minqz", 0, 1, 2, 1, tol = 1e-8, double(1), double(1), c(2.5, 0, 0, 0), double(4), sv = double(2),
	double(2), theta = double(2), info = integer(1))
c(theta = all(z$theta == 0), sv = all(z$sv == c(2.5, 0)), tol = near(z$tol, 3.5e-8, 1e-15), info = z$info == 0)
r <- try(.Fortran("kmatz", 4, 2, 1, 2, 3, double(4), double(4)))
