# How one of the four libraries is declared and installed.

include(CMakePackageConfigHelpers)
include(GenerateExportHeader)
include(GNUInstallDirs)

set(OV_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
set(OV_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ov)
set(OV_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ov)

# ov_add_library(Data USES Core QT Gui Widgets) makes libovdata, known to its users as Ov::Data, from
# the current folder. It links the library it stands on and the Qt modules of its headers publicly,
# generates "data/ovdata_export.h", and installs every header whose name does not end in _p.h, the
# CMake component Data and the pkg-config file ovdata.pc.
function(ov_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "USES" "QT")
    string(TOLOWER ${name} folder)
    set(target ov${folder})
    set(export_header ${OV_GENERATED_INCLUDE_DIR}/${folder}/${target}_export.h)

    if(OV_BUILD_FUZZERS)
        add_library(${target} STATIC ${target}logging.cpp)
        string(TOUPPER ${target} upper)
        target_compile_definitions(${target} PUBLIC ${upper}_STATIC_DEFINE)
    else()
        add_library(${target} SHARED ${target}logging.cpp)
    endif()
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

    set(requires)
    if(arg_USES)
        string(TOLOWER ${arg_USES} used)
        target_link_libraries(${target} PUBLIC Ov::${arg_USES})
        list(APPEND requires ov${used})
    endif()
    foreach(module IN LISTS arg_QT)
        target_link_libraries(${target} PUBLIC Qt5::${module})
        list(APPEND requires Qt5${module})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY OV_COMPONENTS ${name})
    set_property(GLOBAL PROPERTY OV_${name}_USES "${arg_USES}")
    set_property(GLOBAL PROPERTY OV_${name}_QT "${arg_QT}")

    install(TARGETS ${target} EXPORT Ov${name}Targets)
    install(EXPORT Ov${name}Targets NAMESPACE Ov:: DESTINATION ${OV_INSTALL_CMAKE_DIR})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DESTINATION ${OV_INSTALL_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE PATTERN "resources" EXCLUDE)
    install(FILES ${export_header} DESTINATION ${OV_INSTALL_INCLUDE_DIR}/${folder})

    list(JOIN requires " " OV_PC_REQUIRES)
    set(OV_PC_NAME ${target})
    set(OV_PC_COMPONENT ${name})
    file(RELATIVE_PATH OV_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" OV_PC_TO_PREFIX ${OV_PC_TO_PREFIX})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/ov.pc.in ${PROJECT_BINARY_DIR}/${target}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${target}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Installs what find_package(Ov) reads, and the list of logging categories for the tools that show them.
function(ov_install_package)
    get_property(components GLOBAL PROPERTY OV_COMPONENTS)
    list(JOIN components " " known)
    set(OV_COMPONENT_TABLE "set(_Ov_known ${known})\n")
    foreach(component IN LISTS components)
        get_property(uses GLOBAL PROPERTY OV_${component}_USES)
        get_property(modules GLOBAL PROPERTY OV_${component}_QT)
        list(JOIN modules " " modules)
        string(APPEND OV_COMPONENT_TABLE "set(_Ov_${component}_uses ${uses})\n"
                                         "set(_Ov_${component}_qt ${modules})\n")
    endforeach()
    configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OvConfig.cmake.in OvConfig.cmake
        INSTALL_DESTINATION ${OV_INSTALL_CMAKE_DIR})
    write_basic_package_version_file(OvConfigVersion.cmake COMPATIBILITY SameMajorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/OvConfig.cmake ${PROJECT_BINARY_DIR}/OvConfigVersion.cmake
        DESTINATION ${OV_INSTALL_CMAKE_DIR})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/ov.categories
        DESTINATION ${CMAKE_INSTALL_DATADIR}/qlogging-categories5)
endfunction()
