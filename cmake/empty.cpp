// Keeps a subsystem's widget library buildable before its first form arrives.
