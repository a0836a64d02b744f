#include "AllocationGuard.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Initial-exec: reaching it never allocates, as reaching a dynamic module's variable could.
__attribute__ ((tls_model ("initial-exec"))) thread_local long allocationsOnThisThread = 0;

inline void countAllocation() noexcept
{
    ++allocationsOnThisThread;
}
} // namespace

AllocationGuard::AllocationGuard() : startCount (allocationsOnThisThread) {}
AllocationGuard::~AllocationGuard() = default;

long AllocationGuard::getCount() const
{
    return allocationsOnThisThread - startCount;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers replace malloc and its kin themselves, and a second replacement here would
// hand their free() blocks of the C library's. Their allocator calls hooks for each block
// instead, those of operator new included.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
void countBlock (const volatile void*, std::size_t) { countAllocation(); }
void ignoreFree (const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countBlock, ignoreFree);
} // namespace
#else
// The C library's allocator under its own names: the functions below replace malloc and its
// kin for the whole program, free() included stays the library's, which takes the blocks.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* block, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);

void* malloc (std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

// A size of 0 frees the block.
void* realloc (void* block, std::size_t size) noexcept
{
    if (size != 0 || block == nullptr)
        countAllocation();

    return __libc_realloc (block, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** block, std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();

    if (alignment == 0 || alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *block = p;
    return 0;
}
}
#endif

// Counted by malloc, whichever of the two counts it.
void* operator new (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
