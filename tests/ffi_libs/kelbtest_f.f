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

c     Reports through the engine's print and warning bridges; the counts
c     say how much of each label is used.
      subroutine ffreport(x, n, k)
      integer n, k(2)
      double precision x(n)
      call dblepr('x values', -1, x, n)
      call intpr('k and more', 1, k, 2)
      call dblepr('unused', 0, x, 0)
      call warning('too big, ignored', 7)
      end
