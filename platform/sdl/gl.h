// OpenGL through GLEW. Include this instead of any GL header, and only from the front end.
#pragma once

#include <GL/glew.h>
