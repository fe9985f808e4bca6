# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

if(QV_SANITIZE)
    set(QV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${QV_SANITIZER_FLAGS})
    add_link_options(${QV_SANITIZER_FLAGS})
endif()

# Coverage feedback for libFuzzer in every target; the fuzz programs themselves also link its main.
if(QV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QV_TSAN)
    if(QV_SANITIZE)
        message(FATAL_ERROR "QV_TSAN and QV_SANITIZE need separate build folders")
    endif()
    set(QV_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${QV_TSAN_FLAGS})
    add_link_options(${QV_TSAN_FLAGS})
endif()
