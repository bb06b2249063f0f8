echo abc from dir2
