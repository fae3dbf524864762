c     Routines of the Fortran test library: the hidden length of a
c     character argument, and scaling a vector in place.
      subroutine ffstrlen(s, n)
      character*(*) s
      integer n
      n = len(s)
      end

      subroutine ffscale(x, n, f)
      integer n, i
      double precision x(n), f
      do 10 i = 1, n
         x(i) = x(i) * f
   10 continue
      end
