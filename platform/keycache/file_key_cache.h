#pragma once
// The one cache of data-file keys in a process. The program and each module
// library it loads link the platform code statically, each with its own
// copy of every module-level value; the keys must not follow that rule,
// because deriving one costs far more than anything else a file read does
// (Argon2id). So the derivation and its cache live in this small shared
// library, libvx_keycache.so beside the program: the dynamic loader maps it
// once per process, every copy of the platform code reaches the same cache,
// and it stays loaded while the program runs (the program itself needs it),
// whatever the module libraries do.
#include <stddef.h>

#define VX_KEYCACHE_API extern "C" __attribute__((visibility("default")))

// Copies into `key` (32 bytes) the key of `password` and `salt` under the key
// profile `profile`: remembered when this process derived it before, else
// derived now and remembered. 0 on success; -1 when the profile or the salt
// size is unknown or the derivation failed (out of memory).
VX_KEYCACHE_API int vx_file_key(const char* password, size_t passwordSize, const unsigned char* salt,
                                size_t saltSize, unsigned profile, unsigned char* key);

// Starts deriving the keys of `count` salts (16 bytes each, one after the
// other in `salts`) of `password` under `profile` on a thread of its own, in
// that order, and returns at once; a later vx_file_key for one of them waits for its
// derivation instead of deriving it again. For reading files whose salts are
// known before they are needed, while the caller does other work.
VX_KEYCACHE_API void vx_prefetch_file_keys(const char* password, size_t passwordSize,
                                           const unsigned char* salts, size_t count, unsigned profile);

// Memory-hard work takes turns in the process: each derivation of this
// library, and whatever a caller brackets with these two calls (the login's
// password check, 64 MiB), runs only while no other does, so the memory such
// work holds at one time never exceeds that of the largest. A caller waiting
// for its turn goes before the keys derived ahead (vx_prefetch_file_keys).
// The calls do not nest, and nothing between them may want a key.
VX_KEYCACHE_API void vx_begin_memory_hard_work(void);
VX_KEYCACHE_API void vx_end_memory_hard_work(void);

// How many keys this process has derived so far (not those found remembered).
VX_KEYCACHE_API unsigned long vx_file_key_derivations(void);
