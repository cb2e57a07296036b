#pragma once
// Comparator of pointer arrays and tables: the stored pointer at item against the pointer at key.
// 0 when they are the same pointer, -1 when the item's is lower, 1 otherwise. Pointers are compared
// as whole 64-bit values (the 32-bit original compared the four bytes in memory order); callers
// only look for equality.
int ComparePointers(const void* item, const void* key);
