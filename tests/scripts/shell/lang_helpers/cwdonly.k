echo cwd abc
