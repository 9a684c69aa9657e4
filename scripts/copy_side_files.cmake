# Copies the shipped side files (cursor, skin, samples, splash) into the program folder.
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
