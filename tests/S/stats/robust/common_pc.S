# Common principal components.  Matrices built on one set of axes V give V
# back (up to sign and order) with the eigenvalues they were built from;
# matrices without common axes satisfy the likelihood equations of the fit,
# sum over i of n_i (l_ij - l_im) / (l_ij l_im) b_j' A_i b_m = 0 for j != m.
V <- qr.Q(qr(matrix(c(2, 1, 0, -1, 3, 1, 0.5, -1, 2), 3)))
covs <- list(V %*% diag(c(4, 2, 1)) %*% t(V), V %*% diag(c(1, 3, 0.5)) %*% t(V), V %*% diag(c(2, 2.5, 6)) %*% t(V))
for(method in c("ml", "ls")) {
	r <- common.pc(covs, c(10, 20, 15), method = method)
	print(max(abs(abs(crossprod(r$vectors, V)) - diag(3)[, order(-r$values[, 1])])) < 1e-12)
	print(round(r$values, 10))
}
S1 <- matrix(c(4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2), 3)
S2 <- matrix(c(2, -0.5, 0.3, -0.5, 5, 1, 0.3, 1, 1.5), 3)
n <- c(30, 50)
r <- common.pc(list(S1, S2), n)
B <- r$vectors
max(abs(crossprod(B) - diag(3))) < 1e-12
l <- cbind(diag(t(B) %*% S1 %*% B), diag(t(B) %*% S2 %*% B))
worst <- 0
for(j in 1:3) for(m in 1:3) if(j != m) {
	e <- n[1] * (l[j, 1] - l[m, 1])/(l[j, 1] * l[m, 1]) * (t(B[, j]) %*% S1 %*% B[, m]) +
		n[2] * (l[j, 2] - l[m, 2])/(l[j, 2] * l[m, 2]) * (t(B[, j]) %*% S2 %*% B[, m])
	worst <- max(worst, abs(e))
}
worst < 1e-8
max(abs(r$values - l)) < 1e-12
# one variable: no pairs, nothing to rotate
z <- .C("falg", A = as.double(c(2, 3)), as.double(c(1, 1)), B = as.double(-1), eps = 1e-6, 1e-12, 1, 1, 2,
	sweeps = 5, status = 0)
unlist(z[c("A", "B", "eps", "sweeps", "status")])
# the sweep limit
z <- .C("falg", as.double(c(S1, S2)), as.double(n), B = as.double(diag(3)), eps = as.double(0), 1e-12, 1, 3, 2,
	sweeps = 2, status = 0)
unlist(z[c("sweeps", "status")])
r <- try(common.pc(list(S1, -S2), n))
r <- try(common.pc(list(S1, S2[1:2, 1:2])))
r <- try(common.pc(list(S1, S2), method = "jacobi"))
