# Nonlinear mixed-effects models with one level of grouping: nlme() and its
# methods.  The fit alternates two steps: penalised nonlinear least squares
# for the fixed and random effects at the current variance factor
# (do_nlme over the nonlinear model frame), then the linear mixed-effects
# likelihood of the model linearised there, which gives the next factor
# and the parameters of a correlation structure and variance function,
# which the next penalised step then weighs and de-correlates by.

nlme.control <- function(max.iter = 50, pnls.max.iter = 50, pnls.min.factor = 1/1024,
	pnls.tol = 1e-7, tolerance = 1e-9, lme = lme.control(), ...)
list(max.iter = max.iter, pnls.max.iter = pnls.max.iter, pnls.min.factor = pnls.min.factor,
	pnls.tol = pnls.tol, tolerance = tolerance, lme = lme)

# The names an expression uses as values (not those it calls).
.nlme.names <- function(e)
{
	if(is.name(e)) return(as.character(e))
	if(!is.call(e)) return(NULL)
	v <- NULL
	for(i in seq(along = e)[-1]) v <- c(v, .nlme.names(e[[i]]))
	unique(v)
}

# Evaluates an expression over the variables of a list (data frame
# columns, parameter values), put in as constants: binding them in a
# frame by assign() would hide the value of the user's top-level call.
.nlme.eval <- function(expr, vars)
eval(eval(call("substitute", expr, vars)))

.nlme.formula.names <- function(f, what)
{
	if(!inherits(f, "formula") || length(f) != 3)
		stop(paste(what, "must be a two-sided formula such as b0 + b1 ~ 1"))
	if(!identical(f[[3]], 1))
		stop(paste(what, "supports only ~ 1: one coefficient per parameter"))
	.nlme.names(f[[2]])
}

# The model's values for every row at parameters theta = (beta, b_1 ... b_M),
# with the derivatives by central differences: each row's value depends
# on that row's parameter values alone.
.nlme.values <- function(theta, info)
{
	p <- length(info$fixed)
	q <- length(info$random)
	M <- info$M
	beta <- theta[seq(length = p)]
	B <- matrix(theta[p + seq(length = q * M)], q, M)
	pars <- list()
	for(k in seq(length = p)) {
		v <- rep(beta[k], info$Nall)
		j <- match(info$fixed[k], info$random, 0)
		if(j > 0) v <- v + B[j, info$group]
		pars[[info$fixed[k]]] <- v
	}
	model <- function(pars, info)
	{
		v <- as.double(.nlme.eval(info$rhs, c(as.list(info$data), pars)))
		if(length(v) != info$Nall)
			stop(paste("the model gave", length(v), "values for", info$Nall, "rows"))
		v
	}
	value <- model(pars, info)
	bad <- sum(is.na(value[info$used]))
	if(bad > 0) stop(paste("the model gave", bad, "missing values on rows with a response"))
	D <- matrix(0, info$Nall, p)
	for(k in seq(length = p)) {
		v <- pars[[k]]
		h <- 6.0554544523933429e-06 * pmax(abs(v), 1)
		up <- pars
		up[[k]] <- v + h
		down <- pars
		down[[k]] <- v - h
		D[, k] <- (model(up, info) - model(down, info)) / (2 * h)
	}
	# Rows without a response (dose rows, say) are masked out of the fit;
	# what the model gives there is not read.
	r <- info$y - value
	r[!info$used] <- 0
	D[!info$used, ] <- 0
	Z <- D[, match(info$random, info$fixed), drop = F]
	c(r, as.vector(Z), as.vector(D))
}

# Penalised nonlinear least squares at the variance factor L and the
# parameters tail of the serial structure and variance function: the
# value of do_nlme's call (parameters, settings and the model vector).
.nlme.pnls <- function(theta, L, info, control, tail = double(0))
{
	p <- length(info$fixed)
	q <- length(info$random)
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
	p <- length(info$fixed)
	q <- length(info$random)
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
	list(rhs = object[[3]], data = mf, y = y, fixed = fnames, random = rnames,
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
	fnames <- .nlme.formula.names(fixed, "fixed")
	rnames <- if(missing(random)) fnames else .nlme.formula.names(random, "random")
	if(!all(is.element(rnames, fnames)))
		stop("every random effect must be one of the fixed parameters")
	if(missing(cluster) || !inherits(cluster, "formula"))
		stop("cluster must be given as a one-sided formula")
	if(missing(data) || !is.data.frame(data)) stop("data must be a data frame")
	if(missing(start) || mode(start) != "numeric" || is.null(names(start)))
		stop("start must be a named numeric vector of the fixed parameters")
	if(!all(is.element(fnames, names(start))))
		stop(paste("start has no value for",
			paste(fnames[!is.element(fnames, names(start))], collapse = ", ")))
	if(!is.list(control)) stop("control must be a list")
	ctl <- nlme.control()
	for(n in names(control)) ctl[[n]] <- control[[n]]
	scor <- list(structure = "identity", value = double(0), times = NULL)
	if(!missing(correlation)) scor <- .cor.terms(correlation, cluster[[2]])
	if(missing(weights)) weights <- NULL
	extra <- c(list(scor$times), if(!is.null(weights)) .var.exprs(weights))
	info <- .nlme.info(object, fnames, rnames, cluster, data, na.action, extra)
	# The serial structure and variance function on the rows fitted, in
	# cluster order.
	used <- info$data[info$used, , drop = F]
	vals <- list()
	for(e in extra) if(!is.null(e)) vals[[deparse(e)]] <- .nlme.eval(e, as.list(used))
	info$structures <- .mixed.structures(scor, weights, vals, seq(length = info$N), info$ugroup,
		list(sizes = info$sizes, offsets = info$offsets, maxsize = max(info$sizes)))
	N <- info$N
	M <- info$M
	p <- length(fnames)
	q <- length(rnames)
	y <- info$y
	gs <- info$levels
	ord <- info$order
	reml <- est.method == "RML"
	theta <- c(as.double(start[fnames]), double(q * M))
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
	names(beta) <- fnames
	b <- t(matrix(theta[p + seq(length = q * M)], q, M))
	lev <- levels(gs)
	dimnames(b) <- list(lev, rnames)
	sigma <- final$sigma
	A <- t(L) %*% L
	re.cov <- sigma^2 * A
	dimnames(re.cov) <- list(rnames, rnames)
	Ri <- backsolve(final$rbeta, diag(p))
	varFix <- sigma^2 * Ri %*% t(Ri)
	dimnames(varFix) <- list(fnames, fnames)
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
		model = object, cluster = cluster,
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
	value[, j] <- value[, j] + b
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
	beta <- object$coefficients
	n <- nrow(newdata)
	pars <- list()
	if(level == 1) {
		g <- as.character(model.frame(object$cluster, data = newdata)[[1]])
		cf <- coef.nlme(object)[match(g, object$cluster.levels), , drop = F]
		for(k in names(beta)) pars[[k]] <- as.vector(cf[, k])
	}
	else for(k in names(beta)) pars[[k]] <- rep(beta[[k]], n)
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
