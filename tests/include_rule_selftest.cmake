# The include-rule check on a small tree made here (in RUN, the test's own
# folder): it must pass the includes the rule allows and list, and fail on,
# each one that reaches into another library or out of its layer, and each
# call by name that the layering does not allow.
set(tree ${RUN}/tree)
file(REMOVE_RECURSE ${tree})
foreach(startup a/x/x_startup.cpp b/y/y_startup.cpp gui/za_startup.cpp gui/draw/draw_startup.cpp
                diskio/diskio_startup.cpp kinetics/kin/kin_startup.cpp)
  file(WRITE ${tree}/${startup} "")
endforeach()
# Routines registered by name: one of the tables (subsystem 4), one of the
# interface (12).
file(WRITE ${tree}/tables/olf/olf_startup.cpp "  HashFunc(\"create_interpol\", create_interpol, \"void\");\n")
file(WRITE ${tree}/gui/draw/draw_startup.cpp "  HashFunc(\"zaAddPtsToPlot\", zaAddPtsToPlot, \"void\");\n")
file(WRITE ${tree}/a/x/good.cpp
     "#include \"kernel/kernel.h\"\n#include \"b/y/y_struct.h\"\n#include \"a/x/own.h\"\n"
     "#include \"sys/getopt.h\"\n#include \"x_info.h\"\n#include <X11/Xlib.h>\n")
file(WRITE ${tree}/gui/draw/good.cpp "#include \"gui/za.h\"\n#include \"widgets/form.h\"\n")
file(WRITE ${tree}/diskio/interface/fmt1/good.cpp "#include \"diskio/absff.h\"\n"
     "auto f = TableRoutine<interpol_struct* (*)(int, double, double)>(\"create_interpol\");\n")
file(WRITE ${tree}/gui/za.cpp "auto add = LibraryFunction<void (*)(Element*, char*, char*)>(\"zaAddPtsToPlot\");\n")
file(WRITE ${tree}/sys/good.cpp "#include \"shell/shell.h\"\n#include \"sys/getopt.h\"\n")
file(WRITE ${tree}/kernel/good.cpp "#include \"shell/shell.h\"\n#include \"sys/getopt.h\"\n#include \"kernel/msg.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "allowed includes were refused:\n${out}")
endif()

file(WRITE ${tree}/gui/bad.cpp "#include \"diskio/absff.h\"\n")
file(WRITE ${tree}/a/x/bad.h "  #  include \"b/y/y.h\"\n#include \"widgets/form.h\"\n#include \"gui/za.h\"\n")
file(WRITE ${tree}/sys/bad.cpp "#include \"kernel/kernel.h\"\n")
file(WRITE ${tree}/sys/fieldgen/bad.cpp "#include \"shell/shell.h\"\n")
file(WRITE ${tree}/kernel/bad.cpp "#include \"a/x/own.h\"\n")
file(WRITE ${tree}/kinetics/kin/bad.cpp "  auto add = LibraryFunction<void (*)(Element*, char*, char*)>(\"zaAddPtsToPlot\");\n"
     "  auto f = TableRoutine<void (*)()>(\"nowhere\");\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "includes that break the rule passed:\n${out}")
endif()
foreach(expected "gui/bad.cpp: #include \"diskio/absff.h\"" "a/x/bad.h: #include \"b/y/y.h\""
                 "a/x/bad.h: #include \"widgets/form.h\"" "a/x/bad.h: #include \"gui/za.h\""
                 "sys/bad.cpp: #include \"kernel/kernel.h\"" "sys/fieldgen/bad.cpp: #include \"shell/shell.h\""
                 "kernel/bad.cpp: #include \"a/x/own.h\"" "kinetics/kin/bad.cpp: calls \"zaAddPtsToPlot\" of gui/"
                 "kinetics/kin/bad.cpp: calls \"nowhere\" by name, which no library registers" "9 include(s)")
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "not reported: ${expected}\n${out}")
  endif()
endforeach()
