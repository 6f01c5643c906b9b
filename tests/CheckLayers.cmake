# Fails when a layer includes a header of a layer above it:
# model sees nothing of ours, store sees model, audit sees store and model,
# ui sees store and model.
set(forbidden_model "store/|audit/|ui/|app/")
set(forbidden_store "audit/|ui/|app/")
set(forbidden_audit "ui/|app/")
foreach(layer model store audit)
  file(GLOB_RECURSE sources "${SOURCE_ROOT}/${layer}/*.h" "${SOURCE_ROOT}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" hits REGEX "#include \"(${forbidden_${layer}})")
    if(hits)
      list(APPEND violations "${source}: ${hits}")
    endif()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
