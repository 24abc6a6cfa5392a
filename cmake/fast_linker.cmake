# lld, when installed, links our targets: the sanitized debug libraries carry a lot of debug
# information, and lld links them in well under half the time GNU ld takes.
# -DVAZURIR_LLD=OFF keeps the default linker.
option(VAZURIR_LLD "Link with lld when it is installed" ON)
if(VAZURIR_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" VAZURIR_LINKER_ACCEPTS_LLD)
    if(VAZURIR_LINKER_ACCEPTS_LLD)
        add_link_options(-fuse-ld=lld)
        message(STATUS "Linking with lld")
    endif()
endif()
