# The PostScript device: postscript() opens it on a file or on the input
# of a command, ps.raw() copies PostScript text into its page, and
# ps.preamble holds the prolog (PostScript level 2) that defines the
# procedures the driver's operators call.

# The 35 standard PostScript fonts; font = k draws in the k-th.
ps.fonts <- c("Helvetica", "Courier", "Times-Roman", "Helvetica-Oblique", "Helvetica-Bold",
	"Helvetica-BoldOblique", "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique",
	"Times-Italic", "Times-Bold", "Times-BoldItalic", "Symbol", "AvantGarde-Book",
	"AvantGarde-BookOblique", "AvantGarde-Demi", "AvantGarde-DemiOblique", "Bookman-Demi",
	"Bookman-DemiItalic", "Bookman-Light", "Bookman-LightItalic", "Helvetica-Narrow",
	"Helvetica-Narrow-Oblique", "Helvetica-Narrow-Bold", "Helvetica-Narrow-BoldOblique",
	"NewCenturySchlbk-Roman", "NewCenturySchlbk-Italic", "NewCenturySchlbk-Bold",
	"NewCenturySchlbk-BoldItalic", "Palatino-Roman", "Palatino-Italic", "Palatino-Bold",
	"Palatino-BoldItalic", "ZapfChancery-MediumItalic", "ZapfDingbats")

# Grey levels of the colours 1, 2, ... (0 black, 1 white); colour 0 is the
# white background.  A matrix of three columns gives red, green and blue.
ps.colors <- c(0, 0.4, 0.6, 0.8, 0.2, 0.5, 0.7, 0.9)

# The prolog.  The driver sends coordinates in rasters (RastersPerInch to
# the inch) from the lower left of Region, and the graphical parameters
# through the state operators St ... Sf; these procedures keep them in
# variables so that each new clip (plot or figure region) can set the
# graphics state again.  Fonts are made (Latin-1 encoded, but for the
# symbol fonts) when first used.  A page is two levels of gsave: the outer one holds
# the page's transformation, the inner one the clip.
ps.preamble <- c(
	"% S graphics prolog",
	"/Sdashes [ [] [6 3] [2 3] [8 3 2 3] [10 5] [2 5] [12 3 3 3] [4 6] ] def",
	"/Sfontdef { /Si exch def Fonts Si get dup /Symbol eq 1 index /ZapfDingbats eq or",
	"  { findfont }",
	"  { findfont dup length dict begin",
	"      { 1 index /FID ne { def } { pop pop } ifelse } forall",
	"      /Encoding ISOLatin1Encoding def currentdict end",
	"    /Snm 20 string def Snm 0 (SLatin) putinterval",
	"    Si 10 string cvs dup length 6 add exch Snm 6 3 -1 roll putinterval",
	"    Snm exch 0 exch getinterval cvn exch definefont }",
	"  ifelse } def",
	"/I { /Ss 72 RastersPerInch div def",
	"  /SW Region 2 get Region 0 get sub Ss div def /SH Region 3 get Region 1 get sub Ss div def",
	"  /SDw Landscape { SH } { SW } ifelse def /SDh Landscape { SW } { SH } ifelse def",
	"  /Slty 1 def /Slwd 1 def /Scol 1 def /Ssrt 0 def /Spch 42 def /Scex 1 def",
	"  /Splt [0 1 0 1] def /Sfig [0 1 0 1] def /Scrt 0 def /Sxpd 0 def /Sfnt 1 def",
	"  /Spchstr 1 string def /Spage false def /Sfs PointSize Ss div def",
	"  /SFonts Fonts length array def } def",
	"/Scolset { Scol cvi dup 1 lt { pop 1 setgray }",
	"  { 1 sub Colors length mod Colors exch get",
	"    dup type /arraytype eq { aload pop setrgbcolor } { setgray } ifelse } ifelse } def",
	"/Slwdset { Slwd 0 le { 0 } { Slwd 0.75 mul Ss div } ifelse setlinewidth } def",
	"/Sdashset { [ Sdashes Slty cvi 1 sub abs Sdashes length mod get { Ss div } forall ] 0 setdash } def",
	"/Sfontset { /Sfs PointSize Scex mul Ss div def",
	"  Sfnt cvi 1 sub abs SFonts length mod /Sk exch def",
	"  SFonts Sk get null eq { SFonts Sk Sk Sfontdef put } if",
	"  SFonts Sk get Sfs scalefont setfont } def",
	"/Sapply { Scolset Slwdset Sdashset Sfontset } def",
	"/Sclip { grestore gsave",
	"  Sfig 0 get SDw mul Sfig 2 get SDh mul",
	"  Sfig 1 get Sfig 0 get sub SDw mul Sfig 3 get Sfig 2 get sub SDh mul",
	"  Sxpd 0.5 lt { 4 dict begin /fh exch def /fw exch def /fy exch def /fx exch def",
	"    fx fw Splt 0 get mul add fy fh Splt 2 get mul add",
	"    fw Splt 1 get Splt 0 get sub mul fh Splt 3 get Splt 2 get sub mul end } if",
	"  rectclip Sapply } def",
	"/St { /Slty exch def Sdashset } def",
	"/Sw { /Slwd exch def Slwdset } def",
	"/Sc { /Scol exch def Scolset } def",
	"/Sr { /Ssrt exch def } def",
	"/Sp { cvi /Spch exch def Spchstr 0 Spch 255 and put } def",
	"/Sx { /Scex exch def Sfontset } def",
	"/So { 4 array astore /Splt exch def Sclip } def",
	"/Sg { 4 array astore /Sfig exch def Sclip } def",
	"/Sh { /Scrt exch def } def",
	"/Sd { /Sxpd exch def Sclip } def",
	"/Sf { /Sfnt exch def Sfontset } def",
	"/A { /Spage true def gsave",
	"  Landscape { Region 2 get Region 1 get translate 90 rotate }",
	"    { Region 0 get Region 1 get translate } ifelse",
	"  Ss dup scale 1 setlinejoin 1 setlinecap gsave } def",
	"/Z { grestore grestore showpage /Spage false def } def",
	"/X { Spage { Z } if } def",
	"/W { } def",
	"/B { newpath } def",
	"/M { moveto } def",
	"/L { lineto } def",
	"/C { currentpoint stroke moveto } def",
	"/E { stroke } def",
	"/F { closepath fill } def",
	"/S { newpath moveto lineto stroke } def",
	"/P { gsave translate Scrt rotate",
	"  Spchstr dup stringwidth pop -2 div Sfs -0.35 mul moveto show grestore } def",
	"/T { gsave /Sadj exch def translate Ssrt rotate",
	"  dup stringwidth pop Sadj neg mul Sfs -0.35 mul moveto show grestore } def")

# Helpers of postscript(): each stops with an error naming the argument.
# The argument checks of the device functions report under the call of the
# device function that called them: .dev.stop raises the error there.
.dev.stop <- function(message)
eval(call("stop", message), local = sys.parent(2))

.ps.flag <- function(value, name)
{
	if(!is.logical(value) || length(value) != 1 || is.na(value))
		.dev.stop(paste(name, "must be T or F"))
	value
}

.ps.size <- function(value, name, n = 1)
{
	if(!is.numeric(value) || length(value) != n || any(is.na(value)) || any(abs(value) == Inf))
		.dev.stop(paste(name, "must be", if(n == 1) "one finite number" else paste(n, "finite numbers")))
	if(n == 1 && value < 0) .dev.stop(paste(name, "must not be negative"))
	value
}

.ps.text <- function(value, name)
{
	if(!is.character(value) || any(is.na(value)))
		.dev.stop(paste(name, "must be character strings, none of them NA"))
	value
}

# A file a device is to write: it, or the directory it would be made in,
# must be there and writable.
.dev.output.file <- function(file)
{
	dir <- sub("/[^/]*$", "", file)
	if(dir == file) dir <- "."
	else if(dir == "") dir <- "/"
	if(!file.access(if(file.exists(file)) file else dir, "w"))
		.dev.stop(paste("cannot open file \"", file, "\" for writing", sep = ""))
	file
}

# Opens the PostScript device.  The output goes to file, or, when command
# is given or print.it = T, into the input of command (by default "lpr").
# width and height are the plot's size in inches (0: as large as the
# region allows); region is the imageable part of the page in points (left,
# bottom, right, top), by default the paper with a quarter inch margin;
# pointsize 0 chooses the text size from the height; resolution is the
# number of rasters to the inch the device draws in.  onefile = F writes
# each page into a file of its own, a complete one-page document: file is
# then the pattern of their names, whose %d (or %03d ...) takes the page
# number ("%%" for a % sign); a name without one takes the number, three
# digits, before its extension (postscript.ps: postscript001.ps, ...).
# onefile defaults to F when S_PRINTGRAPH_ONEFILE is "no".
postscript <- function(file = if(onefile) "postscript.ps" else "postscript%03d.ps", command,
	horizontal = T, width = 0, height = 0, paper = "letter", region, pointsize = 0, font = 1,
	fonts = ps.fonts, colors = ps.colors, preamble = ps.preamble,
	onefile = .env.int("envonefile") != 0, print.it = F, resolution = 300)
{
	print.it <- .ps.flag(print.it, "print.it")
	horizontal <- .ps.flag(horizontal, "horizontal")
	onefile <- .ps.flag(onefile, "onefile")
	if(!is.numeric(resolution) || length(resolution) != 1 || is.na(resolution) ||
		resolution != round(resolution) || resolution < 1 || resolution > 1e6)
		stop("resolution must be a whole number of rasters per inch from 1 to 1e6")
	to.command <- !missing(command) || print.it
	if(to.command && !onefile)
		stop("onefile = F writes a file for each page: give file, not command or print.it = T")
	if(to.command) {
		if(missing(command)) command <- "lpr"
		if(!is.character(command) || length(command) != 1 || is.na(command) || command == "")
			stop("command must be one non-empty character string")
		target <- command
	}
	else {
		if(!is.character(file) || length(file) != 1 || is.na(file) || file == "")
			stop("file must be one non-empty character string")
		target <- .dev.output.file(file)
	}
	width <- .ps.size(width, "width")
	height <- .ps.size(height, "height")
	pointsize <- .ps.size(pointsize, "pointsize")
	if(missing(region)) {
		if(!is.character(paper) || length(paper) != 1 || is.na(paper))
			stop("paper must be one of \"letter\", \"a4\", \"legal\"")
		region <- switch(paper,
			letter = c(18, 18, 594, 774),
			a4 = c(18, 18, 577, 824),
			legal = c(18, 18, 594, 990),
			NULL)
		if(is.null(region)) stop("paper must be one of \"letter\", \"a4\", \"legal\"")
	}
	region <- .ps.size(region, "region", 4)
	.ps.check.pointsize(pointsize, width, height, region, horizontal)
	fonts <- .ps.text(fonts, "fonts")
	if(length(fonts) == 0) stop("fonts must name at least one font")
	bad <- grep("[^A-Za-z0-9._+-]", fonts)
	if(length(bad))
		stop(paste("fonts[", bad[1], "] is not a PostScript font name: \"", fonts[bad[1]], "\"",
			sep = ""))
	if(!is.numeric(font) || length(font) != 1 || is.na(font) || font != round(font) || font < 1 ||
		font > length(fonts))
		stop(paste("font must be a whole number from 1 to", length(fonts)))
	if(!is.numeric(as.vector(colors)) || length(colors) == 0)
		stop("colors must be grey levels or a matrix of red, green and blue columns")
	grey <- !is.matrix(colors)
	if(!grey && ncol(colors) != 3)
		stop("colors must be grey levels or a matrix of red, green and blue columns")
	bad <- seq(along = colors)[is.na(colors) | colors < 0 | colors > 1]
	if(length(bad))
		stop(paste("colors[", bad[1], "] is ", format(colors[bad[1]]),
			": colour levels lie between 0 and 1", sep = ""))
	ncolors <- if(grey) length(colors) else nrow(colors)
	preamble <- .ps.text(preamble, "preamble")
	if(length(preamble) == 0) preamble <- "% no prolog"
	routine <- if(onefile) "postscript" else "postscript_pages"
	.C(routine, target, as.integer(to.command), as.integer(horizontal), as.single(width),
		as.single(height), as.single(region), as.integer(resolution), as.single(pointsize),
		as.integer(font), fonts, length(fonts), as.integer(grey), as.single(colors),
		as.integer(ncolors), preamble, length(preamble))
	invisible(dev.cur())
}

# A pointsize whose lines of text leave no room for a plot inside the
# standard margins (5.1 + 4.1 lines high, 4.1 + 2.1 wide) is refused: the
# page is fitted into the region as the device fits it, a line is 1.2 times
# the pointsize, and pointsize 0 is the device's choice from the height.
.ps.check.pointsize <- function(pointsize, width, height, region, horizontal)
{
	if(region[3] <= region[1] || region[4] <= region[2]) return()
	size <- c(width, height) * 72
	room <- 0.99 * c(region[3] - region[1], region[4] - region[2])
	if(horizontal) size <- rev(size)
	size[size <= 0 | size > room] <- room[size <= 0 | size > room]
	if(horizontal) size <- rev(size)
	inches <- size/72
	points <- if(pointsize == 0) inches[2] * 0.75 + 5.75 else pointsize
	most <- 60 * min(inches[2]/9.2, inches[1]/6.2)
	if(points >= most)
		.dev.stop(paste("pointsize ", points, " leaves no room for a plot inside the margins on the ",
			format(signif(inches[1], 3)), " by ", format(signif(inches[2], 3)),
			" inch page: give a pointsize below ", floor(most), sep = ""))
}

# Copies lines of PostScript into the current page of the current device,
# which must be a PostScript device.
ps.raw <- function(lines)
{
	lines <- .ps.text(lines, "lines")
	if(length(lines)) .C("PS_raw", lines, length(lines))
	invisible()
}
