# Nonlinear mixed-effects models with one level of grouping: nlme() and its
# methods.  The fit alternates two steps: penalised nonlinear least squares
# for the fixed and random effects at the current variance factor
# (do_nlme over the nonlinear model frame), then the linear mixed-effects
# likelihood of the model linearised there, which gives the next factor
# and the parameters of a correlation structure and variance function,
# which the next penalised step then weighs and de-correlates by.  Each
# parameter of the model is a linear function of its own fixed design
# (fixed = list(A ~ x, B ~ 1)) plus, if random, its cluster's coefficients
# on its random design.

nlme.control <- function(max.iter = 50, pnls.max.iter = 50, pnls.min.factor = 1/1024,
	pnls.tol = 1e-7, tolerance = 1e-9, lme = lme.control(), ...)
list(max.iter = max.iter, pnls.max.iter = pnls.max.iter, pnls.min.factor = pnls.min.factor,
	pnls.tol = pnls.tol, tolerance = tolerance, lme = lme)

# The names an expression uses as values (not those it calls); a
# parenthesised part is not a call but holds names too.
.nlme.names <- function(e)
{
	if(is.name(e)) return(as.character(e))
	if(!is.call(e) && mode(e) != "(") return(NULL)
	v <- NULL
	for(i in seq(along = e)[-1]) v <- c(v, .nlme.names(e[[i]]))
	unique(v)
}

# Evaluates an expression over the variables of a list (data frame
# columns, parameter values), put in as constants: binding them in a
# frame by assign() would hide the value of the user's top-level call.
.nlme.eval <- function(expr, vars)
eval(eval(call("substitute", expr, vars)))

# The parameters of a fixed or random argument and the right side of each
# one's formula: a two-sided formula b0 + b1 ~ x (one right side for all)
# or a list of them, list(b0 ~ x, b1 ~ 1).
.nlme.formulas <- function(f, what)
{
	fs <- if(inherits(f, "formula")) list(f) else f
	if(!is.list(fs) || length(fs) == 0)
		.mixed.stop(paste(what, "must be a two-sided formula such as b0 + b1 ~ 1, or a list of them"))
	names <- character(0)
	rhs <- list()
	for(f in fs) {
		if(!inherits(f, "formula") || length(f) != 3)
			.mixed.stop(paste(what, "must be a two-sided formula such as b0 + b1 ~ 1, or a list of them"))
		for(v in .nlme.names(f[[2]])) {
			names <- c(names, v)
			rhs[[length(names)]] <- f[[3]]
		}
	}
	if(any(duplicated(names))) .mixed.stop(paste(what, "names a parameter twice"))
	list(names = names, rhs = rhs)
}

# The design of each parameter from the right side of its formula over the
# rows of data: a matrix of one column of 1s for ~ 1.
.nlme.design <- function(rhs, data)
{
	if(identical(rhs, 1)) return(matrix(1, nrow(data), 1, dimnames = list(NULL, "(Intercept)")))
	f <- eval(call("~", rhs))
	X <- model.matrix(terms(f), model.frame(f, data = data))
	if(nrow(X) != nrow(data)) .mixed.stop(paste("the design", deparse(f), "has missing values"))
	X
}

# The labels of the coefficients of a parameter's design D: the
# parameter's name when D and its fixed design X are one column each,
# else name.column.
.nlme.labels <- function(name, D, X)
if(ncol(X) == 1 && ncol(D) == 1) name else paste(name, dimnames(D)[[2]], sep = ".")

# The per-row values of the parameters (named list) at the fixed effects
# beta and the random effects B (q by M, a column per cluster) for rows of
# clusters group: X and Z hold the designs of the fixed parameters and of
# the random ones, named by parameter.
.nlme.params <- function(beta, B, X, Z, group)
{
	pars <- list()
	at <- 0
	for(k in names(X)) {
		m <- ncol(X[[k]])
		pars[[k]] <- as.vector(X[[k]] %*% beta[at + seq(length = m)])
		at <- at + m
	}
	at <- 0
	for(k in names(Z)) {
		m <- ncol(Z[[k]])
		b <- t(B[at + seq(length = m), group, drop = F])
		pars[[k]] <- pars[[k]] + rowSums(Z[[k]] * b)
		at <- at + m
	}
	pars
}

# The designs of a fit's parameters, by default one column of 1s each.
.nlme.designs <- function(info)
{
	one <- function(k, n) matrix(1, n, 1)
	X <- if(is.null(info$X)) lapply(as.list(info$fixed), one, n = info$Nall) else info$X
	Z <- if(is.null(info$Z)) lapply(as.list(info$random), one, n = info$Nall) else info$Z
	names(X) <- info$fixed
	names(Z) <- info$random
	list(X = X, Z = Z)
}

# The model's values for every row at parameters theta = (beta, b_1 ... b_M),
# with the derivatives in the parameters from the model's "gradient"
# attribute (a column per parameter) or else by central differences (each
# row's value depends on that row's parameter values alone), then by the
# chain rule in the coefficients of the designs.
.nlme.values <- function(theta, info)
{
	ds <- .nlme.designs(info)
	p <- sum(sapply(ds$X, ncol))
	q <- sum(sapply(ds$Z, ncol))
	M <- info$M
	beta <- theta[seq(length = p)]
	B <- matrix(theta[p + seq(length = q * M)], q, M)
	pars <- .nlme.params(beta, B, ds$X, ds$Z, info$group)
	model <- function(pars, info)
	{
		v <- .nlme.eval(info$rhs, c(as.list(info$data), pars))
		g <- attr(v, "gradient")
		v <- as.double(v)
		if(length(v) != info$Nall)
			stop(paste("the model gave", length(v), "values for", info$Nall, "rows"))
		attr(v, "gradient") <- g
		v
	}
	value <- model(pars, info)
	bad <- sum(is.na(value[info$used]))
	if(bad > 0) stop(paste("the model gave", bad, "missing values on rows with a response"))
	np <- length(info$fixed)
	G <- attr(value, "gradient")
	if(!is.null(G)) {
		j <- match(info$fixed, dimnames(G)[[2]])
		if(!is.matrix(G) || nrow(G) != info$Nall || any(is.na(j)))
			stop("the model's gradient attribute must be a matrix with a row per observation and a column named by each parameter")
		D <- G[, j, drop = F]
	}
	else {
		D <- matrix(0, info$Nall, np)
		for(k in seq(length = np)) {
			v <- pars[[k]]
			h <- 6.0554544523933429e-06 * pmax(abs(v), 1)
			up <- pars
			up[[k]] <- v + h
			down <- pars
			down[[k]] <- v - h
			D[, k] <- (as.vector(model(up, info)) - as.vector(model(down, info))) / (2 * h)
		}
	}
	# Rows without a response (dose rows, say) are masked out of the fit;
	# what the model gives there is not read.
	r <- info$y - as.vector(value)
	r[!info$used] <- 0
	D[!info$used, ] <- 0
	Xd <- Zd <- NULL
	for(k in seq(length = np)) Xd <- cbind(Xd, D[, k] * ds$X[[k]])
	for(k in info$random) Zd <- cbind(Zd, D[, match(k, info$fixed)] * ds$Z[[k]])
	c(r, as.vector(Zd), as.vector(Xd))
}

# Penalised nonlinear least squares at the variance factor L and the
# parameters tail of the serial structure and variance function: the
# value of do_nlme's call (parameters, settings and the model vector).
.nlme.pnls <- function(theta, L, info, control, tail = double(0))
{
	p <- info$p
	q <- info$q
	N <- info$N
	M <- info$M
	Delta <- t(solve(L))
	.nlme.theta <- as.double(theta)
	.parameters <- ".nlme.theta"
	.model <- call("~", call(".nlme.values", as.name(".nlme.theta"), as.name("info")))
	class(.model) <- "formula"
	.C("setup_nonlin", integer(5), list(.model), as.integer(sys.nframe()))
	st <- info$structures
	lambda <- w <- double(1)
	cflag <- !is.null(st) && st$code > 0
	wflag <- !is.null(st$weights)
	if(cflag)
		lambda <- .C("nlme_lambda", as.double(c(tail[seq(length = st$ns)], 0)[1:2]), st$sizes, st$offsets,
			st$nmax, M, st$times, st$code, factors = double(M * st$nmax^2))$factors
	if(wflag) w <- .var.weights(st$weights, tail[st$ns + seq(length = st$nw)])
	.C("do_nlme", parameters = as.double(theta), lambda, w,
		as.integer(c(p, q, N, M, 0, info$Nall)),
		settings = as.double(c(control$pnls.max.iter, control$pnls.min.factor, control$pnls.tol,
		0, 0, 0)), values = double(N * (1 + q + p)), as.double(L), as.double(Delta),
		info$codes, info$sizes, info$offsets, 0, as.integer(cflag), as.integer(wflag),
		rep(as.integer(info$used), 1 + q + p))
}

# The linear mixed-effects step on the model linearised at the PNLS
# solution: working response r + Z b + X beta on [Z X].
.nlme.lme.step <- function(z, theta0, info, reml, structure, paramtr, control)
{
	p <- info$p
	q <- info$q
	N <- info$N
	M <- info$M
	v <- z$values
	r <- v[1:N]
	Z <- matrix(v[N + seq(length = N * q)], N, q)
	X <- matrix(v[N + N * q + seq(length = N * p)], N, p)
	beta <- z$parameters[seq(length = p)]
	B <- matrix(z$parameters[p + seq(length = q * M)], q, M)
	w <- r + rowSums(Z * t(B)[info$ugroup, , drop = F]) + as.vector(X %*% beta)
	dims <- as.integer(c(p, q, N, M, reml))
	sdata <- info$structures
	sdata$xz <- as.double(cbind(Z, X))
	sdata$y <- w
	ns <- sdata$ns + sdata$nw
	# The first step starts where lme() would on the linearised model.
	if(is.null(theta0))
		theta0 <- c(.lme.theta(diag(1 / colMeans(Z^2), q, q), structure, paramtr), sdata$start)
	nre <- length(theta0) - ns
	red <- .lme.reduce(theta0[nre + seq(length = ns)], sdata, dims)
	ctl <- list(iter.max = control$max.iter, eval.max = control$max.eval,
		rel.tol = control$rel.tol, x.tol = control$x.tol)
	opt <- nlminb(theta0, .lme.objective, control = ctl, red = red, dims = dims, q = q, structure = structure,
		paramtr = paramtr, ns = ns, sdata = sdata)
	L <- .lme.factor(opt$parameters[seq(length = nre)], q, structure, paramtr)
	tail <- opt$parameters[nre + seq(length = ns)]
	if(ns > 0) red <- .lme.reduce(tail, sdata, dims)
	est <- .C("lme_loglik", as.double(L), dims, red$r11, red$r10, red$c1, red$r00, red$c0,
		red$rss0, red$k, 1:1, beta = double(p), rbeta = double(p * p),
		resid = double(M * q + red$ext), sigma = double(1), value = red$logdet, red$ext)
	df <- if(reml) N - p else N
	list(theta = opt$parameters, L = L, tail = tail, serial = red$par, sigma = est$sigma,
		rbeta = matrix(est$rbeta, p, p), loglik = -(est$value + df / 2 * (log(2 * pi / df) + 1)),
		lme = list(red = red, dims = dims, q = q, structure = structure, paramtr = paramtr, ns = ns,
			sdata = sdata, df = df))
}

# The rows of a fit, sorted by cluster: the data, the response, the group
# runs and what the model's values need.
.nlme.info <- function(object, fnames, rnames, cluster, data, na.action, extra = NULL)
{
	# Missing values of the cluster go by na.action.  Rows without a
	# response stay for the model (a dosing record's dose rows) but are
	# not fitted.
	vars <- unique(c(.nlme.names(object[[2]]), .nlme.names(object[[3]]), .nlme.names(cluster[[2]]),
		unlist(lapply(extra, .nlme.names))))
	vars <- vars[is.element(vars, names(data))]
	mf <- data[, vars, drop = F]
	cv <- vars[is.element(vars, .nlme.names(cluster[[2]]))]
	if(length(cv) > 0) {
		keep <- row.names(na.action(data[, cv, drop = F]))
		mf <- mf[match(keep, row.names(mf)), , drop = F]
	}
	Nall <- nrow(mf)
	if(is.null(Nall) || Nall < 1) stop("there are no observations to fit")
	g <- factor(.nlme.eval(cluster[[2]], as.list(mf)))
	if(length(g) != Nall) stop("cluster must give one value per observation")
	ord <- order(as.integer(g))
	mf <- mf[ord, , drop = F]
	gs <- g[ord]
	codes <- as.integer(gs)
	M <- length(unique(codes))
	y <- as.double(.nlme.eval(object[[2]], as.list(mf)))
	if(length(y) != Nall) stop("the response must give one value per observation")
	used <- !is.na(y)
	N <- sum(used)
	p <- length(fnames)
	if(N <= p) stop("there must be more observations than fixed effects")
	if(length(unique(codes[used])) != M)
		stop("every cluster must have an observation with a response")
	seq.g <- .C("make_cluster_seq", codes[used], N, M, sizes = integer(M), offsets = integer(M),
		maxsize = integer(1))
	list(rhs = object[[3]], data = mf, y = y, fixed = fnames, random = rnames, p = p, q = length(rnames),
		N = N, Nall = Nall, used = used, M = M, group = codes, ugroup = codes[used],
		codes = codes, sizes = seq.g$sizes,
		offsets = seq.g$offsets, levels = gs, order = ord)
}

nlme <- function(object, fixed, random, cluster, data, start, est.method = c("ML", "RML"),
	re.structure = c("unstructured", "diagonal", "identity"),
	re.paramtr = c("matrixlog", "cholesky", "logcholesky", "spherical", "givens"),
	correlation, weights, na.action = na.fail, control = nlme.control())
{
	call <- match.call()
	est.method <- match.arg(est.method)
	re.structure <- match.arg(re.structure)
	re.paramtr <- match.arg(re.paramtr)
	if(missing(object) || !inherits(object, "formula") || length(object) != 3)
		stop("object must be a two-sided formula response ~ model")
	if(missing(fixed)) stop("fixed must be given, such as b0 + b1 ~ 1")
	ff <- .nlme.formulas(fixed, "fixed")
	rf <- if(missing(random)) ff else .nlme.formulas(random, "random")
	fnames <- ff$names
	rnames <- rf$names
	if(!all(is.element(rnames, fnames)))
		stop("every random effect must be one of the fixed parameters")
	if(missing(cluster) || !inherits(cluster, "formula"))
		stop("cluster must be given as a one-sided formula")
	if(missing(data) || !is.data.frame(data)) stop("data must be a data frame")
	if(missing(start) || mode(start) != "numeric" || is.null(names(start)))
		stop("start must be a named numeric vector of the fixed parameters")
	if(!is.list(control)) stop("control must be a list")
	ctl <- nlme.control()
	for(n in names(control)) ctl[[n]] <- control[[n]]
	scor <- list(structure = "identity", value = double(0), times = NULL)
	if(!missing(correlation)) scor <- .cor.terms(correlation, cluster[[2]])
	if(missing(weights)) weights <- NULL
	extra <- c(list(scor$times), if(!is.null(weights)) .var.exprs(weights))
	info <- .nlme.info(object, fnames, rnames, cluster, data, na.action, c(extra, ff$rhs, rf$rhs))
	# Each parameter's designs over the rows, and the coefficients' labels.
	info$X <- lapply(ff$rhs, .nlme.design, data = info$data)
	info$Z <- lapply(rf$rhs, .nlme.design, data = info$data)
	names(info$X) <- fnames
	names(info$Z) <- rnames
	cnames <- rcnames <- character(0)
	for(k in fnames) cnames <- c(cnames, .nlme.labels(k, info$X[[k]], info$X[[k]]))
	for(k in rnames) rcnames <- c(rcnames, .nlme.labels(k, info$Z[[k]], info$X[[k]]))
	info$p <- length(cnames)
	info$q <- length(rcnames)
	if(info$N <= info$p) stop("there must be more observations than fixed effects")
	# A start names every coefficient, or a parameter for its first one
	# (the others then start at 0).
	beta0 <- start[cnames]
	first <- cumsum(c(1, sapply(info$X, ncol)))[seq(along = fnames)]
	from <- is.na(beta0[first]) & is.element(fnames, names(start))
	beta0[first[from]] <- start[fnames[from]]
	beta0[is.na(beta0) & !is.element(seq(along = cnames), first)] <- 0
	if(any(is.na(beta0)))
		stop(paste("start has no value for", paste(cnames[is.na(beta0)], collapse = ", ")))
	# The serial structure and variance function on the rows fitted, in
	# cluster order.
	used <- info$data[info$used, , drop = F]
	vals <- list()
	for(e in extra) if(!is.null(e)) vals[[deparse(e)]] <- .nlme.eval(e, as.list(used))
	info$structures <- .mixed.structures(scor, weights, vals, seq(length = info$N), info$ugroup,
		list(sizes = info$sizes, offsets = info$offsets, maxsize = max(info$sizes)))
	N <- info$N
	M <- info$M
	p <- info$p
	q <- info$q
	y <- info$y
	gs <- info$levels
	ord <- info$order
	reml <- est.method == "RML"
	theta <- c(as.double(beta0), double(q * M))
	vtheta <- .lme.theta(diag(q), re.structure, re.paramtr)
	L <- .lme.factor(vtheta, q, re.structure, re.paramtr)
	vtheta <- NULL
	tail <- info$structures$start
	last <- NA
	iter <- 0
	repeat {
		iter <- iter + 1
		z <- .nlme.pnls(theta, L, info, ctl, tail)
		theta <- z$parameters
		step <- .nlme.lme.step(z, vtheta, info, reml, re.structure, re.paramtr, ctl$lme)
		vtheta <- step$theta
		L <- step$L
		tail <- step$tail
		if(!is.na(last) && abs(step$loglik - last) <= ctl$tolerance * (abs(last) + ctl$tolerance))
			break
		if(iter >= ctl$max.iter) break
		last <- step$loglik
	}
	z <- .nlme.pnls(theta, L, info, ctl, tail)
	theta <- z$parameters
	final <- .nlme.lme.step(z, vtheta, info, reml, re.structure, re.paramtr, ctl$lme)
	beta <- theta[1:p]
	names(beta) <- cnames
	b <- t(matrix(theta[p + seq(length = q * M)], q, M))
	lev <- levels(gs)
	dimnames(b) <- list(lev, rcnames)
	sigma <- final$sigma
	A <- t(L) %*% L
	re.cov <- sigma^2 * A
	dimnames(re.cov) <- list(rcnames, rcnames)
	Ri <- backsolve(final$rbeta, diag(p))
	varFix <- sigma^2 * Ri %*% t(Ri)
	dimnames(varFix) <- list(cnames, cnames)
	# The approximate covariance of the variance parameters: that of the
	# linear mixed-effects model linearised at the estimates.
	apvar <- .lme.apvar(c(final$theta, log(sigma)), final$lme)
	resid <- z$values[1:N]
	fit1 <- y[info$used] - resid
	back <- order(ord[info$used])
	rn <- row.names(info$data)[info$used][back]
	resid <- resid[back]
	fit1 <- fit1[back]
	names(resid) <- names(fit1) <- rn
	structure(list(coefficients = beta, ranef = b, sigma = sigma, loglik = final$loglik,
		re.cov = re.cov, apVar = apvar, serial = final$serial, serial.structure = scor$structure,
		varpar = .var.natural(final$tail[info$structures$ns + seq(length = info$structures$nw)], info$structures),
		weights = weights, varFix = varFix, fitted = fit1, residuals = resid,
		est.method = est.method, re.structure = re.structure, re.paramtr = re.paramtr,
		dims = list(N = N, p = p, q = q, M = M), cluster.levels = lev, call = call,
		model = object, cluster = cluster, formulas = list(fixed = ff, random = rf),
		iterations = iter, pnls.status = z$settings[4],
		n.par = p + length(vtheta) + 1), class = "nlme")
}

fixef.nlme <- function(object, ...) object$coefficients
ranef.nlme <- function(object, ...) object$ranef
logLik.nlme <- function(object, ...) object$loglik
fitted.nlme <- function(object, ...) object$fitted
residuals.nlme <- function(object, ...) object$residuals

# The coefficients of each cluster: the fixed effects plus its random ones.
coef.nlme <- function(object, ...)
{
	b <- object$ranef
	beta <- object$coefficients
	value <- matrix(beta, nrow(b), length(beta), byrow = T)
	dimnames(value) <- list(dimnames(b)[[1]], names(beta))
	j <- match(dimnames(b)[[2]], names(beta))
	value[, j[!is.na(j)]] <- value[, j[!is.na(j)]] + b[, !is.na(j)]
	value
}

# The model at new data: at level 0 with the fixed effects, at level 1 with
# each row's cluster coefficients (NA for a cluster the fit has not seen).
predict.nlme <- function(object, newdata, level = 1, ...)
{
	if(!is.element(level, c(0, 1))) stop("level must be 0 or 1")
	if(missing(newdata)) {
		if(level == 1) return(object$fitted)
		stop("level 0 needs newdata")
	}
	if(!is.data.frame(newdata)) stop("newdata must be a data frame")
	n <- nrow(newdata)
	fm <- object$formulas
	X <- lapply(fm$fixed$rhs, .nlme.design, data = newdata)
	names(X) <- fm$fixed$names
	Z <- list()
	group <- integer(0)
	if(level == 1) {
		g <- as.character(model.frame(object$cluster, data = newdata)[[1]])
		group <- match(g, object$cluster.levels)
		Z <- lapply(fm$random$rhs, .nlme.design, data = newdata)
		names(Z) <- fm$random$names
	}
	pars <- .nlme.params(object$coefficients, t(object$ranef), X, Z, group)
	value <- as.double(.nlme.eval(object$model[[3]], c(as.list(newdata), pars)))
	if(length(value) != n) stop(paste("the model gave", length(value), "values for", n, "rows"))
	names(value) <- row.names(newdata)
	value
}

# Two nested fits by their likelihoods, and intervals, as for lme.
anova.nlme <- function(object, ...) anova.lme(object, ...)
intervals.nlme <- function(object, level = 0.95, which = c("fixed", "var-cov", "all"), ...)
intervals.lme(object, level, match.arg(which))

print.nlme <- function(x, ...) print.lme(x, ...)

summary.nlme <- function(object, ...)
{
	object <- summary.lme(object)
	object$title <- "Nonlinear mixed-effects model"
	object
}
