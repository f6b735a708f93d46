# Sourced by the measuring scripts. CPU time in nanoseconds, from the scheduler, summed over the
# threads of the processes given: an idle program costs a few clock ticks a minute, too coarse for
# a ratio. A thread that ends inside a measured window is missed; none does in those runs.
nanoseconds() { for p in "$@"; do cat /proc/"$p"/task/*/schedstat; done | awk '{n += $1} END {printf "%.0f\n", n}'; }
