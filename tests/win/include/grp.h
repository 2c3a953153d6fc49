// Windows cross build of the tests: no groups of users.
#pragma once
#include <stddef.h>
int setgroups(size_t size, const int *groups);
