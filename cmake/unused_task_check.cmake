# A coroutine's task that nobody awaits or keeps runs on with nobody to hear of its failure: every
# coroutine started on its own goes through DetachedTask::start, which logs what it raises.
#
# The compiler finds the others as it builds: the project compiles against a copy of QCoro's
# headers (in the build folder) whose task type is marked [[nodiscard]], and the program's own
# libraries turn an unused result into an error (vazurir_reject_unused_tasks). DetachedTask drops
# its own task on purpose, with a cast to void. The copy changes no layout or name, only the
# attribute; code built against the untouched headers links with it as before.
#
# -DVAZURIR_CHECK_UNUSED_TASKS=OFF compiles against QCoro's own headers.
option(VAZURIR_CHECK_UNUSED_TASKS "Fail the build on a coroutine task left unused" ON)

function(vazurir_mark_tasks_nodiscard)
    if(NOT VAZURIR_CHECK_UNUSED_TASKS)
        return()
    endif()
    get_target_property(qcoro_includes QCoro6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(qcoro_root "")
    foreach(folder IN LISTS qcoro_includes)
        if(EXISTS "${folder}/qcoro/qcorotask.h")
            set(qcoro_root "${folder}")
            break()
        endif()
    endforeach()
    if(NOT qcoro_root)
        message(FATAL_ERROR "QCoro's qcoro/qcorotask.h is not under its include folders "
                            "(${qcoro_includes}); -DVAZURIR_CHECK_UNUSED_TASKS=OFF builds without the check.")
    endif()

    # The whole tree is copied: QCoro's headers include each other by relative name, and one of
    # them reaching the untouched qcorotask.h beside it would define the task type twice.
    set(copy "${PROJECT_BINARY_DIR}/qcoro_nodiscard")
    file(GLOB_RECURSE headers RELATIVE "${qcoro_root}" "${qcoro_root}/*")
    list(REMOVE_ITEM headers qcoro/qcorotask.h)
    foreach(header IN LISTS headers)
        configure_file("${qcoro_root}/${header}" "${copy}/${header}" COPYONLY)
    endforeach()
    file(READ "${qcoro_root}/qcoro/qcorotask.h" task_header)
    string(REGEX REPLACE "\nclass Task {\n" "\nclass [[nodiscard]] Task {\n" marked "${task_header}")
    if(marked STREQUAL task_header)
        message(FATAL_ERROR "QCoro's task type was not found in ${qcoro_root}/qcoro/qcorotask.h; "
                            "-DVAZURIR_CHECK_UNUSED_TASKS=OFF builds without the check.")
    endif()
    # Written only when it changed, so a new configure does not rebuild everything.
    file(WRITE "${copy}/qcorotask.h.new" "${marked}")
    file(COPY_FILE "${copy}/qcorotask.h.new" "${copy}/qcoro/qcorotask.h" ONLY_IF_DIFFERENT)

    # Ahead of QCoro's own folders for every target of the project (system folders: QCoro's own
    # code stays free of our warnings).
    set(folders)
    foreach(folder IN LISTS qcoro_includes)
        string(FIND "${folder}" "${qcoro_root}" at)
        if(at EQUAL 0)
            string(REPLACE "${qcoro_root}" "${copy}" folder "${folder}")
            list(APPEND folders "${folder}")
        endif()
    endforeach()
    include_directories(BEFORE SYSTEM ${folders})
    message(STATUS "A coroutine task left unused fails the build")
endfunction()

# The program's own code: an unused task is an error, not a warning.
function(vazurir_reject_unused_tasks target)
    if(VAZURIR_CHECK_UNUSED_TASKS)
        target_compile_options(${target} PRIVATE -Werror=unused-result)
    endif()
endfunction()
