# cmake -DFOLDER=dir -DSTRIP=strip -DJNI_LIBRARY=file
#       [-DDEPENDENCY_FILES=file;... -DDEPENDENCY_NAMES=name;...] -P StageNatives.cmake
# Copies the native libraries into FOLDER, the host jar's folder for one platform, without
# their debug information, and lists them in FOLDER/libraries in the order they load: the
# dependencies, each under its soname, then the JNI library, which finds them beside it
# (RUNPATH $ORIGIN) wherever they are extracted.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")

function(stage file name)
  file(COPY_FILE "${file}" "${FOLDER}/${name}")
  execute_process(COMMAND "${STRIP}" --strip-debug "${FOLDER}/${name}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(file name IN ZIP_LISTS DEPENDENCY_FILES DEPENDENCY_NAMES)
  stage("${file}" "${name}")
endforeach()
cmake_path(GET JNI_LIBRARY FILENAME jni_name)
stage("${JNI_LIBRARY}" "${jni_name}")
file(RPATH_SET FILE "${FOLDER}/${jni_name}" NEW_RPATH "$ORIGIN")

list(APPEND DEPENDENCY_NAMES "${jni_name}")
list(JOIN DEPENDENCY_NAMES "\n" listing)
file(WRITE "${FOLDER}/libraries" "${listing}\n")
