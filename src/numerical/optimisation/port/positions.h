// The named positions of the PORT arrays iv and v: one constant per
// position any routine reads or writes, valued as the 1-based subscript.
// Through the 1-based views of arrays.h they read iv(IV_NFCALL); on a raw
// pointer they read iv[IV_NFCALL - 1].
//
// A few positions mean different things to different families (the
// general minimisers, their bounded twins, the least-squares drivers);
// those carry one name per meaning, all with the same value.
#pragma once

#include <cstdint>

namespace port::positions {

// ---- iv: status, storage requests, counters -----------------------------
constexpr int32_t IV_STATUS = 1;  // request to the caller, stop or error code
constexpr int32_t IV_TOOBIG = 2;  // set by the caller: value not computable
constexpr int32_t IV_IVNEED = 3;  // extra iv words wanted before the check
constexpr int32_t IV_VNEED = 4;   // extra v words wanted before the check
constexpr int32_t IV_MODEL = 5;   // current model (least squares: 1 Gauss-Newton, 2 augmented)
constexpr int32_t IV_NFCALL = 6;  // function evaluations
constexpr int32_t IV_NFGCAL = 7;  // evaluation whose derivatives are wanted
constexpr int32_t IV_RADINC = 8;  // radius changes in this iteration
constexpr int32_t IV_RESTOR = 9;  // restore code of the step assessment
constexpr int32_t IV_STAGE = 10;  // models tried in this iteration
constexpr int32_t IV_STGLIM = 11; // models allowed per iteration
constexpr int32_t IV_SWITCH = 12; // model-switch flag
constexpr int32_t IV_XIRC = 13;   // last assessment code that is not a stop
constexpr int32_t IV_COVPRT = 14; // covariance listing code
constexpr int32_t IV_COVREQ = 15; // covariance kind
constexpr int32_t IV_DTYPE = 16;  // scale-update type
constexpr int32_t IV_MXFCAL = 17; // function evaluation limit
constexpr int32_t IV_MXITER = 18; // iteration limit
constexpr int32_t IV_OUTLEV = 19; // output level
constexpr int32_t IV_PARPRT = 20; // parameter-listing flag
constexpr int32_t IV_PRUNIT = 21; // listing unit
constexpr int32_t IV_SOLPRT = 22; // solution listing flag
constexpr int32_t IV_STATPR = 23; // statistics listing flag
constexpr int32_t IV_X0PRT = 24;  // initial-x listing flag
constexpr int32_t IV_INITH = 25;  // general: 1 builds the first factor from d
constexpr int32_t IV_INITS = 25;  // least squares: choice of the first S
constexpr int32_t IV_COVMAT = 26; // v subscript of the covariance (0 none, < 0 failure)
constexpr int32_t IV_D = 27;      // v subscript of d kept by a callback driver
constexpr int32_t IV_G = 28;      // v subscript of the gradient kept by a driver
constexpr int32_t IV_IRC = 29;    // assessment code
constexpr int32_t IV_NGCALL = 30; // gradient evaluations
constexpr int32_t IV_NITER = 31;  // iterations
constexpr int32_t IV_MLSTGD = 32; // model of the best step of the iteration
constexpr int32_t IV_KAGQT = 33;  // step state: < 0 recompute the Newton step
constexpr int32_t IV_NWTSTP = 34; // v subscript of the Newton step or the step's work block
constexpr int32_t IV_KALM = 34;   // least squares: state of the Levenberg-Marquardt step
constexpr int32_t IV_MODE = 35;   // -1 before the first gradient, then 0; > 0 difference passes
constexpr int32_t IV_DG = 37;     // v subscript of the scaled gradient
constexpr int32_t IV_OLDN = 38;   // n at the fresh start
constexpr int32_t IV_STEP = 40;   // v subscript of the step
constexpr int32_t IV_STLSTG = 41; // v subscript of the saved step
constexpr int32_t IV_NFACT = 41;  // bounded Hessian minimiser: size of the current factor
constexpr int32_t IV_LSNFREE = 41; // bounded least squares: number of free parameters
constexpr int32_t IV_LMAT = 42;   // first v word of the drivers' storage (the factor)
constexpr int32_t IV_X0 = 43;     // v subscript of x0
constexpr int32_t IV_LIVNEED = 44;  // required liv
constexpr int32_t IV_LVNEED = 45;   // required lv
constexpr int32_t IV_NEXTIV = 46;   // next free iv subscript
constexpr int32_t IV_NEXTV = 47;    // next free v subscript
constexpr int32_t IV_G0 = 48;       // general: v subscript of the gradient at x0
constexpr int32_t IV_NFREE = 48;    // bounded minimisers: number of free variables
constexpr int32_t IV_Y = 48;        // least squares: v subscript of the secant vector y
constexpr int32_t IV_LSNFACT = 48;  // bounded least squares: size of the current factor
constexpr int32_t IV_PARSAV = 49;   // v subscript of the saved-parameter area
constexpr int32_t IV_NVDFLT = 50;   // number of parameters with defaults
constexpr int32_t IV_ALGSAV = 51;   // algorithm code given to divset_
constexpr int32_t IV_NFCOV = 52;    // function values spent on covariance and differences
constexpr int32_t IV_NGCOV = 53;    // gradients spent on covariance and differences
constexpr int32_t IV_DTYPE0 = 54;   // scale-update type at the last check
constexpr int32_t IV_CNVCOD = 55;   // stop code held back
constexpr int32_t IV_H = 56;        // v subscript of the Hessian (negative: stale)
constexpr int32_t IV_RDREQ = 57;    // least squares: covariance and diagnostics request
constexpr int32_t IV_FDSTATE = 57;  // difference-gradient minimisers: state of the differences
constexpr int32_t IV_IVFREE = 58;   // first free iv subscript
constexpr int32_t IV_DTOL = 59;     // v subscript of the scale-update bounds
constexpr int32_t IV_VSAVE = 60;    // v subscript of the nine words kept across a model switch
constexpr int32_t IV_RESID = 61;    // separable: v subscript of the residuals
constexpr int32_t IV_S = 62;        // v subscript of S of the augmented model
constexpr int32_t IV_HOFFD = 63;    // off-diagonal component of a Hessian from values
constexpr int32_t IV_MODEL0 = 64;   // model at the start of the iteration, + 2 per switch
constexpr int32_t IV_W = 65;        // v subscript of the steps' work vector
constexpr int32_t IV_JCN = 66;      // v subscript of the Jacobian's column maxima
constexpr int32_t IV_REGD = 67;     // diagnostics status, then their v subscript
constexpr int32_t IV_REGDNF = 68;   // evaluation of the residuals of the diagnostics
constexpr int32_t IV_RNF = 69;      // evaluation of the residuals held in r
constexpr int32_t IV_J = 70;        // v subscript of the Jacobian
constexpr int32_t IV_GNH = 71;      // v subscript of a supplied Gauss-Newton Hessian
constexpr int32_t IV_FDH = 74;      // covariance factor status
constexpr int32_t IV_IERR = 75;     // rank code of the Levenberg-Marquardt step
constexpr int32_t IV_IPIVOT = 76;   // iv subscript of the column permutation
constexpr int32_t IV_QTR = 77;      // v subscript of Q'r
constexpr int32_t IV_RMAT = 78;     // v subscript of R
constexpr int32_t IV_REGPOS = 80;   // regression position
constexpr int32_t IV_NFJAC = 81;    // evaluation of the last Jacobian
constexpr int32_t IV_RDIAG = 82;    // v subscript of the regression diagnostics
constexpr int32_t IV_BOUNDS = 101;  // set for the bounded codes

// ---- iv: the separable drivers -------------------------------------------
constexpr int32_t IV_LASTREQ = 104;  // last request of the inner driver
constexpr int32_t IV_LINSAV = 105;   // v subscript of the saved linear parameters
constexpr int32_t IV_COVREQ0 = 106;  // caller's iv(IV_COVREQ)
constexpr int32_t IV_RDREQ0 = 107;   // caller's iv(IV_RDREQ)
constexpr int32_t IV_QRRANK = 108;   // rank status of the basis QR
constexpr int32_t IV_QRPIV = 109;    // iv subscript of its column permutation
constexpr int32_t IV_QRR = 110;      // v subscript of its triangular factor
constexpr int32_t IV_NBASIS = 111;   // number of basis columns
constexpr int32_t IV_DERIVIX = 112;  // iv subscript of the derivative index
constexpr int32_t IV_BASIS = 113;    // v subscript of the basis matrix
constexpr int32_t IV_DERIVCOL = 114; // v subscript of the derivative columns
constexpr int32_t IV_NNZ = 115;      // nonzero entries of the incidence matrix
constexpr int32_t IV_NGROUPS = 116;  // parameter groups
constexpr int32_t IV_GROUPPTR = 117; // iv subscript of the group pointers
constexpr int32_t IV_GROUPMEM = 118; // iv subscript of the group members
constexpr int32_t IV_XPERT = 119;    // v subscript of the perturbed parameters

// ---- v: working scalars ---------------------------------------------------
constexpr int32_t V_DGNORM = 1;   // |g/d|
constexpr int32_t V_DSTNRM = 2;   // |d s|
constexpr int32_t V_DST0 = 3;     // |d s| of the Newton step (< 0: none)
constexpr int32_t V_GTSTEP = 4;   // g's
constexpr int32_t V_STPPAR = 5;   // step type, or the shift of the constrained step
constexpr int32_t V_NREDUC = 6;   // reduction predicted for the Newton step
constexpr int32_t V_PREDUC = 7;   // reduction predicted for the step
constexpr int32_t V_RADIUS = 8;   // trust radius
constexpr int32_t V_RAD0 = 9;     // radius of the previous step computation
constexpr int32_t V_F = 10;       // f(x)
constexpr int32_t V_FDIF = 11;    // f0 - f
constexpr int32_t V_FLSTGD = 12;  // best f of the iteration
constexpr int32_t V_F0 = 13;      // f at the start of the iteration
constexpr int32_t V_GTSLST = 14;  // g's of the saved step
constexpr int32_t V_PLSTGD = 15;  // predicted reduction of the saved step
constexpr int32_t V_RADFAC = 16;  // factor for the next radius
constexpr int32_t V_RELDX = 17;   // scaled relative change in x
constexpr int32_t V_DSTSAV = 18;  // |d s| of the saved step (< 0: false convergence pending)

// ---- v: tunable parameters ------------------------------------------------
constexpr int32_t V_EPSLON = 19;  // relative accuracy of the constrained step
constexpr int32_t V_PHMNFC = 20;  // lower tolerance factor of the step length
constexpr int32_t V_PHMXFC = 21;  // upper tolerance factor of the step length
constexpr int32_t V_DECFAC = 22;  // radius factor after an uncomputable value
constexpr int32_t V_INCFAC = 23;  // least radius increase factor
constexpr int32_t V_RDFCMN = 24;  // least radius decrease factor
constexpr int32_t V_RDFCMX = 25;  // largest radius increase factor
constexpr int32_t V_TUNER1 = 26;  // decrease much smaller than predicted
constexpr int32_t V_TUNER2 = 27;  // decrease enough to accept
constexpr int32_t V_TUNER3 = 28;  // decrease enough to enlarge the radius
constexpr int32_t V_TUNER4 = 29;  // gradient test: scaled gradient change
constexpr int32_t V_TUNER5 = 30;  // gradient test: gradient times step
constexpr int32_t V_AFCTOL = 31;  // absolute function convergence tolerance
constexpr int32_t V_RFCTOL = 32;  // relative function convergence tolerance
constexpr int32_t V_XCTOL = 33;   // x-convergence tolerance
constexpr int32_t V_XFTOL = 34;   // false-convergence tolerance
constexpr int32_t V_LMAX0 = 35;   // largest scaled length of the first step
constexpr int32_t V_LMAXS = 36;   // step length of the singular-convergence test
constexpr int32_t V_SCTOL = 37;   // singular-convergence tolerance
constexpr int32_t V_DINIT = 38;   // >= 0: every d(i) at the fresh start
constexpr int32_t V_DTINIT = 39;  // > 0: first scale-update tolerances
constexpr int32_t V_D0INIT = 40;  // > 0: first scale-update floors
constexpr int32_t V_DFAC = 41;    // factor on the old scale in the scale update
constexpr int32_t V_ETA0 = 42;    // general: relative error bound of computed f
constexpr int32_t V_DELTA0 = 42;  // least squares: relative step of a Hessian from values
constexpr int32_t V_BIAS = 43;    // general: bias of the relaxed Newton point
constexpr int32_t V_DLTFDJ = 43;  // least squares: relative step of a difference Jacobian
constexpr int32_t V_GTHG = 44;    // general: sqrt of (g/d^2)' H (g/d^2)
constexpr int32_t V_DLTFDC = 44;  // least squares: relative step of a Hessian from gradients
constexpr int32_t V_GRDFAC = 45;  // general: coefficient of g/d^2 in the dogleg step
constexpr int32_t V_FUZZ = 45;    // least squares: model-switch fuzz factor
constexpr int32_t V_NWTFAC = 46;  // general: coefficient of the Newton step in the dogleg step
constexpr int32_t V_RLIMIT = 46;  // least squares: largest residual norm accepted
constexpr int32_t V_COSMIN = 47;  // least squares: cosine bound of the secant update
constexpr int32_t V_HUBERC = 48;  // regression parameter, not read
constexpr int32_t V_RSPTOL = 49;  // regression parameter, not read
constexpr int32_t V_SIGMIN = 50;  // regression parameter, not read

// ---- v: least-squares working scalars ------------------------------------
constexpr int32_t V_XSAVE = 51;   // a component of x kept during a difference Hessian
constexpr int32_t V_HSAVE = 52;   // the difference step, or another kept component
constexpr int32_t V_FSAVE = 53;   // f during a difference Hessian
constexpr int32_t V_RCOND = 53;   // afterwards: reciprocal condition of the covariance factor
constexpr int32_t V_SIZE = 55;    // size factor of S before its update
constexpr int32_t V_WSCALE = 56;  // scale returned by the update of S

}  // namespace port::positions
