// Windows cross build of the tests: the peak memory of the process (getrusage), no resource limits.
#pragma once
typedef unsigned long long rlim_t;
struct rlimit {
    rlim_t rlim_cur;
    rlim_t rlim_max;
};
struct rusage {
    long ru_maxrss; // kilobytes
};
#define RUSAGE_SELF 0
#define RLIMIT_FSIZE 1
#define RLIMIT_CPU 0
int getrusage(int who, struct rusage *usage);
int setrlimit(int resource, const struct rlimit *limit);
