# How one of the four libraries is declared and installed.

include(CMakePackageConfigHelpers)
include(GenerateExportHeader)
include(GNUInstallDirs)

set(OV_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
set(OV_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ov)
set(OV_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ov)

# ov_add_library(Core) makes libovcore, known to its users as Ov::Core, from the current folder.
# It generates "core/ovcore_export.h" and installs every header whose name does not end in _p.h.
function(ov_add_library name)
    string(TOLOWER ${name} folder)
    set(target ov${folder})
    set(export_header ${OV_GENERATED_INCLUDE_DIR}/${folder}/${target}_export.h)

    add_library(${target} SHARED ${target}logging.cpp)
    add_library(Ov::${name} ALIAS ${target})
    generate_export_header(${target} EXPORT_FILE_NAME ${export_header})
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${name}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        INSTALL_RPATH "$ORIGIN")
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
        $<BUILD_INTERFACE:${OV_GENERATED_INCLUDE_DIR}>
        $<INSTALL_INTERFACE:${OV_INSTALL_INCLUDE_DIR}>)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
    # AUTOMOC watches only this folder's list file and would miss a source added in a subfolder.
    file(GLOB source_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_lists})

    install(TARGETS ${target} EXPORT OvTargets)
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DESTINATION ${OV_INSTALL_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE PATTERN "resources" EXCLUDE)
    install(FILES ${export_header} DESTINATION ${OV_INSTALL_INCLUDE_DIR}/${folder})
endfunction()

# Installs what find_package(Ov) reads.
function(ov_install_package)
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OvConfig.cmake.in OvConfig.cmake
        INSTALL_DESTINATION ${OV_INSTALL_CMAKE_DIR})
    write_basic_package_version_file(OvConfigVersion.cmake COMPATIBILITY SameMajorVersion)
    install(EXPORT OvTargets NAMESPACE Ov:: DESTINATION ${OV_INSTALL_CMAKE_DIR})
    install(FILES ${PROJECT_BINARY_DIR}/OvConfig.cmake ${PROJECT_BINARY_DIR}/OvConfigVersion.cmake
        DESTINATION ${OV_INSTALL_CMAKE_DIR})
endfunction()
