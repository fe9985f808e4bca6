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

# qv_without_sanitizers(<target>)
# Builds a test program without the sanitizers above. AddressSanitizer and ThreadSanitizer put their own versions in
# place of some C library functions: their strcasecmp and strncasecmp compare by ASCII alone under every locale, so a
# return to the C library's would go unseen where they run. Such a program cannot link the project's libraries, which
# carry the sanitizers: it compiles the few sources it tests itself.
function(qv_without_sanitizers target)
    set(flags ${QV_SANITIZER_FLAGS} ${QV_TSAN_FLAGS})
    if(NOT flags)
        return()
    endif()
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(options ${target} ${property})
        if(options)
            list(REMOVE_ITEM options ${flags})
            set_target_properties(${target} PROPERTIES ${property} "${options}")
        endif()
    endforeach()
endfunction()
