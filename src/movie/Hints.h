// Hints to the compiler that the movie library's hot loops and error paths use; no code.
#pragma once

#if defined(__GNUC__)
// A step of an inner loop that stays inside it, in each copy of the loop, however large
// the compiler finds it.
#define MOVIE_INLINE [[gnu::always_inline]] inline
// An error path: the compiler keeps such calls, and the words built for them, apart from
// the code that reads a good file, which then spans fewer pages.
#define MOVIE_RARELY_CALLED [[gnu::cold]]
#else
#define MOVIE_INLINE inline
#define MOVIE_RARELY_CALLED
#endif
