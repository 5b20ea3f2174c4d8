# relocatable_object(NAME OUTPUT TARGET...): joins the objects of the OBJECT libraries TARGET...
# into one relocatable object file OUTPUT (ld -r) and makes NAME the target that builds it.
function(relocatable_object name output)
  set(path "${CMAKE_CURRENT_BINARY_DIR}/${output}")
  set(objects "")
  foreach(target IN LISTS ARGN)
    list(APPEND objects "$<TARGET_OBJECTS:${target}>")
  endforeach()
  add_custom_command(
    OUTPUT "${path}"
    COMMAND "${CMAKE_LINKER}" -r -o "${path}" ${objects}
    DEPENDS ${objects}
    COMMAND_EXPAND_LISTS
    COMMENT "Joining ${ARGN} into ${output}")
  add_custom_target(${name} ALL DEPENDS "${path}")
  set_target_properties(${name} PROPERTIES OBJECT_FILE "${path}")
endfunction()
